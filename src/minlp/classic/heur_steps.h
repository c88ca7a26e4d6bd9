// Steps of the classic primal heuristics shared by their routines and
// tests: the nearest-integer rounding of the integer-feasibility search, its
// cycle breaking, and the activity-direction rounding of the rounding
// heuristic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "context/context.h"
#include "minlp/classic/classic_heuristics.h"
#include "zorvan.h"

// The nearer of floor(v) and ceil(v); a fraction of exactly 0.5 goes down.
inline double HEURnearestInteger(double v) {
  const double down = std::floor(v);
  return v - down > 0.5 ? down + 1.0 : down;
}
// v clipped into the model bounds of variable j.
inline double HEURclipToModelBounds(const ZV_context *ctx, int32_t j, double v) {
  return std::min(std::max(v, ctx->app_xLoBnds[j]), ctx->app_xUpBnds[j]);
}
inline bool HEURisIntegerType(const ZV_context *ctx, int32_t j) {
  if (ctx->app_xType == nullptr) return false;
  return ctx->app_xType[j] == ZVL_VARTYPE_INTEGER || ctx->app_xType[j] == ZVL_VARTYPE_BINARY;
}

// out := x with every integer or binary variable at the nearer of floor and
// ceiling (a value integral within mip_integer_tol keeps its rounded value,
// a fraction of exactly 0.5 goes down), clipped into the model bounds.
void HEURroundNearest(const ZV_context *ctx, const double x[], double out[]);
// Moves one integer or binary variable of the current rounded point by one
// unit, the first in order of the distance of its move from the continuous
// point, starting at *position; *position is left behind the variable moved.
// Variables with no room in either direction are skipped. 1 when a variable
// moved, 0 when the list ran out.
int32_t HEURperturbPoint(HEURsearch *heur, int32_t *position);
// x := the saved relaxation point with every fractional integer variable
// rounded in the direction that moves the constraints near a bound away from
// it (c and jac evaluated at the saved point), clipped into the model bounds.
void HEURroundPoint(MINLPround *round, const double c[], const double jac[], double x[]);
// The dive's clone of the node's subproblem, ready to solve: the model's
// integer types restored with the node's bounds kept, the dive's options,
// the node's relaxation point as its one guide point and its start point.
// NULL when the node has no subproblem or a step refuses.
ZV_context *HEURnewDiveClone(ZV_context *ctx, MINLPnode *node);
// Whether a dive that ended with rc found a point: 0, -100 to -109 and
// -406, or any code while its clone holds an incumbent.
bool HEURdiveSucceeded(int rc, bool haveIncumbent);

// The four error measures of a heuristic's point.
struct HEURerrors {
  double *absFeas, *relFeas, *absOpt, *relOpt;
};
// Begins a subproblem under label and builds the problem with the integers
// fixed at their values in x on node; false when either refuses.
bool HEURbuildFixedInt(MINLPsolver *solver, MINLPlincons *lincons, MINLPnode *node, const double x[],
                       const char *label);
// Solves the node's subproblem into x, lambda (may be NULL), obj and c with
// its errors and accounts for it; the solve's code.
int32_t HEURsolveNode(MINLPsolver *solver, MINLPnode *node, double x[], double lambda[], double *obj, double c[],
                      void *userParams, const HEURerrors &errors);
