// The LP subproblem of an active-set iteration: its columns (step, then
// elastic columns by penalty mode), rows, costs and column bounds (the LP box
// intersected with the shifted variable bounds), and the penalty models with
// which an LP step is judged (the rows' linearised infeasibility).
#pragma once

#include <cstdint>

#include "activeset/active_set_state.h"
#include "context/context.h"
#include "presolve/problem/classify.h"

// Largest magnitude of a row or step-column bound Clp is given.
constexpr double kClpBoundLimit = 9.99e14;
// Infinite bound of the CPLEX and Xpress engines.
constexpr double kOtherEngineInfinity = 1e20;

// Whether a variable of bound kind `kind` has a finite lower or
// upper bound.
inline bool kindHasLowerBound(int32_t kind) {
  return kind == BOUND_LOWER || kind == BOUND_RANGE || kind == BOUND_EQUAL;
}
inline bool kindHasUpperBound(int32_t kind) {
  return kind == BOUND_UPPER || kind == BOUND_RANGE || kind == BOUND_EQUAL;
}

// The penalty mode and the LP dimensions it gives: penalised rows, columns,
// rows and nonzeros.
void setLpPenaltyDimensions(ZV_context *zc, int32_t mode);
// Prepares the LP of the current point for penalty mode 0, 1 or 2.
void setupLpSubproblem(ZV_context *zc, int32_t mode);

// Bounds of all LP columns: the step columns by the LP box of `radius`
// around x and the variable bounds, the elastic columns [0, infinity).
void setLpStepBounds(ZV_context *zc, int32_t n, int32_t nRows, int32_t nEq, int32_t nIneqRows, const double *x,
                     double radius, const double *xLo, const double *xUp, const double *rowValues,
                     double *colLower, double *colUpper, int32_t lpSolver, int32_t penaltyMode, int32_t sqpStep);
// setLpStepBounds on the block's LP at its current point.
void rebuildLpStepBounds(ZV_context *zc, double radius);

// w = rho + J d over the one-sided rows; returns their l1 infeasibility.
double linearizedRowInfeasibility(ZV_context *zc, const OneSidedRowForm &rows, const double *rho, const double *d,
                                  double *w);
