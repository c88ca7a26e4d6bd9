// Penalised and relaxed constraints of the barrier problem: which
// constraints get relaxation variables, their starting values, the update
// of the penalty weight and scale after accepted steps, and the size of the
// relaxation.
#pragma once

#include <cstdint>

#include "context/context.h"

// penaltyCons and the penalty counts from the resolved bar_penaltycons
// (all, equalities, or only the constraints violated at the presolved point).
void selectPenaltyCons(ZV_context *zc);
// numRelaxedEq = pre_nEq when bar_relaxcons relaxes equalities, else 0.
void countRelaxedEq(ZV_context *zc);
// mode 0: every relaxation variable of x := 0.1; mode 1: from the violations
// of the presolved constraint values, each at least `value`.
void initPenaltyVars(ZV_context *zc, int mode, double *x, double value);
// Equality-relaxation and reformulation variables of x := 0.
void zeroRelaxVars(ZV_context *zc, double *x);
// Relaxation variables and the slacks of the penalised rows from the values
// c: mode 1 fresh, mode 0 from the slacks already in x. Returns 4 t^2.
double initPenaltyVarsFromCons(ZV_context *zc, int mode, const double *c, const double *cLo, const double *cUp,
                               double *x, double t);
// The penalty update after an accepted step: weight and scale in place.
// Returns the largest relaxation sum of the long history test (0 when the
// test did not run).
double updateConsPenalty(ZV_context *zc, const double *x, double *penaltyWeight, double *penaltyScale);
// max(0, the largest relaxation variable of x).
double barrierPenaltyError(ZV_context *zc, const double *x);
