// Values between the application problem (the host's arrays) and the
// presolved problem (the algorithms' arrays), through app_xPresolveMap,
// app_cPresolveIndex, pre_cCompanionRow, app_jacMap and pre_jacTwinPos.
// Each map clears the transformState bits of the algorithm-space values it
// overwrites with fresh unscaled ones; scaling and the maximisation sign are
// applied afterwards by their own routines.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "eval/eval_protocol.h"
#include "presolve/presolve_data.h"
#include "presolve/postsolve/singleton_var_records.h"

// Fills the values of eliminated variables into an application point before
// an evaluation; returns the number of entries changed (0 with presolve off
// or without presolve data).
int presolveExpandPoint(ZV_context *zc, PresolveData *pd, double *x);

// After an objective and constraint evaluation: objective (unless appOnly),
// point, multipliers and constraint values into the algorithm arrays, a
// split constraint's value into both its rows and its twin multiplier 0.
// With appOnly only the corrections of the application point run. Returns
// the number of values those corrections changed.
int mapFCToPresolved(ZV_context *zc, const EvalArraySet &arrays, int appOnly, int expanded);
// After a gradient evaluation: point, multipliers, the Jacobian (twin rows
// repeat their constraint's entries) and the objective gradient.
void mapGAToPresolved(ZV_context *zc, const EvalArraySet &arrays);
// After a Hessian or Hessian-vector evaluation: point, multipliers and the
// pending product or Hessian values.
void mapHToPresolved(ZV_context *zc, const EvalArraySet &arrays);
// app_hess into pre_hess in the grouped order of the presolved structure.
void buildPresolvedHessian(ZV_context *zc);
// dst[k] := src[j] over the kept variables; scaled like a point when scale
// is on (transformState untouched).
void compressToPresolved(ZV_context *zc, const double *src, double *dst);

// x_s of an eliminated singleton from its row, (rhs - sum a_k x_k - c_r) /
// a_s with c_r the row's nonlinear value just evaluated; unless appOnly the
// presolved objective gains -(c_r / a_s) c_s. 1 when x_s changed.
int fixSingletonVarFromRow(ZV_context *zc, const EvalArraySet &arrays, const SingletonVarRecord &rec, int appOnly);
// g[k] -= (c_s / a_s) J_rk over the current Jacobian row r without s: the
// gradient of the objective correction above.
void subtractSingletonRowGradient(ZV_context *zc, PresolveData *pd, int32_t s, int32_t r, double *g, double cs,
                                  double as);
