// One evaluation of one callback's function (or residual) routine, as the
// finite differences, their error estimate and the derivative checker make
// them. Safe to call from the threads of a parallel pass.
#pragma once

#include <cstdint>

#include "context/context.h"

struct EvalCallback;

// f and the values (app_m constraint values, or rsd_n residuals of a
// least-squares model) are cleared and then receive the callback's part only.
// 0 on success; otherwise a negative code: -500 for a missing callback or
// routine, -502 when the routine cannot evaluate or returns values that are
// not finite, -402 / -412 once the evaluation limit is reached, -504 for a
// stop, or the routine's own code. Counts one evaluation.
int callbackForFinDiffFC(ZV_context *zc, EvalCallback *cb, const double *x, double *f, double *values);

// The number of values of one evaluation: rsd_n for a least-squares model, else app_m.
int32_t fdValueCount(const ZV_context *zc);

// The callback's part of the Lagrangian at a point where it gave f and the
// values: f (when the callback computes the objective) plus the multiplier
// times the value of each of its constraints.
double callbackLagrangian(const EvalCallback *cb, double f, const double *values, const double *lambda);

// Stores a value into a context member that threads of a pass may write at
// the same time.
inline void storeShared(int32_t *member, int32_t value) { __atomic_store_n(member, value, __ATOMIC_RELAXED); }
