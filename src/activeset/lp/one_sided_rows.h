// The one-sided row form of the constraints: row maps, row values, the
// column copy of the row Jacobian, violated-row marks, the penalty gradient
// and the multiplier conversions between rows and constraints.
#pragma once

#include <cstdint>

#include "activeset/active_set_state.h"
#include "context/context.h"

// Fills rowToCon with -1, then the rows of each constraint by conType.
void buildSplitRowMaps(ZV_context *zc, int32_t m, int32_t nRows, int32_t nEq, const int32_t *conType,
                       int32_t *conToRow, int32_t *rowToCon);
// Row values at c (and x for complementarity rows); the index of the first
// constraint whose value is not finite, or -1.
int32_t computeSplitRowValues(ZV_context *zc, const OneSidedRowForm &rows, int32_t m, const double *c,
                              const double *cl, const double *cu, const int32_t *conType, double *rowValues,
                              const double *x);
// Objective and row values at a trial point; 0, or 1 when the evaluation
// failed with a code the method does not handle (outputs untouched).
int evalSplitRowsAtPoint(ZV_context *zc, const OneSidedRowForm &rows, const double *x, double *f,
                         double *rowValues);
// Column and row entry counts and the 1-based column starts.
void countSplitJacobianColumns(ZV_context *zc, OneSidedRowForm &rows, int32_t n, int64_t nnzJ,
                               const int32_t *jacVars, const int32_t *jacCons, const int32_t *conType);
// Copies the gradient into `gradient` and places the Jacobian entries in the
// column copy; 0, or -502 at the first undefined gradient or Jacobian value.
int buildSplitJacobian(ZV_context *zc, OneSidedRowForm &rows, int32_t n, const double *objGrad, double *gradient,
                       double *gradNormInf, const double *x);
// Rows outside the working set violated by v: sign of an equality, 1 for
// an inequality, else 0.
void markViolatedRows(const OneSidedRowForm &rows, const int32_t *wsRow, int32_t *sign, const double *v,
                      double tol);
// Rows outside the working set whose state under v differs from sign.
int32_t countRowSignChanges(const OneSidedRowForm &rows, const int32_t *wsRow, const int32_t *sign,
                            const double *v, double tol);
// result = g + J^T w, w the penalty weights of the marked rows; w has nRows.
void penaltyGradient(ZV_context *zc, const OneSidedRowForm &rows, int32_t n, double nu, const double *g,
                     double *result, const int32_t *sign, double *w);

// What splitToConMultipliers reads: y holds nRows row multipliers then n
// bound multipliers; sign (may be NULL: no row violated), wsVar (NULL: the
// bound entries are not written), pi and dj (NULL: no LP duals) as their
// callers keep them.
struct SplitMultiplierInput {
  int32_t n = 0, m = 0;
  double nu = 0.0;
  const int32_t *conType = nullptr;
  const int32_t *sign = nullptr;
  const int32_t *wsVar = nullptr;
  const double *y = nullptr;
  const double *pi = nullptr;
  const double *dj = nullptr;
  const double *x = nullptr;
  const double *xLo = nullptr, *xUp = nullptr;
  const int32_t *xBndType = nullptr;
};
// The three constraint-form outputs (m constraints, then n bounds); any may
// be NULL. lambda is cleared before it is filled.
void splitToConMultipliers(ZV_context *zc, const OneSidedRowForm &rows, const SplitMultiplierInput &in,
                           double *lambda, double *plain, double *lpDual);
// Row multipliers from constraint multipliers (complementarity rows kept).
void conToSplitMultipliers(ZV_context *zc, const OneSidedRowForm &rows, int32_t m, const int32_t *conType,
                           const double *lambda, double *y);
