// Set-up of the LP subproblem of an iteration. Row i reads
// J_i d - p_i + q_i = -rho_i (equality) or J_i d + s_i >= -rho_i; for an LP
// problem the columns are the variables and J x is added to the row bounds.
#include "activeset/lp/lp_setup.h"

#include <algorithm>
#include <cfloat>

#include "activeset/crossover/lp_start_basis.h"
#include "activeset/penalty_merit.h"
#include "linalg/sparse_products.h"
#include "lp/lp_subproblem.h"
#include "presolve/problem/classify.h"
#include "zorvan_params.h"

namespace {

// Turns the current point, gradient and row Jacobian into the LP data held in the active-set
// state. setupLpSubproblem fixes the penalty mode and dimensions first, because the elastic column
// counts size the bounds, costs and matrix that follow. It then resets the counters and steering
// state of the iteration. When only the radius changes, rebuildLpStepBounds renews the column
// bounds alone and relies on the dimensions already stored. linearizedRowInfeasibility measures a
// finished step against the same rows.
constexpr double kNoInfeasReduction = 1e20;

double engineInfinity(int32_t lpSolver) { return lpSolver == ZV_ACT_LPSOLVER_INTERNAL ? DBL_MAX : kOtherEngineInfinity; }


void countPenalizedRows(ZV_context *zc, ActiveSetState *as) {
  const OneSidedRowForm &r = as->rows;
  as->nEqPenalized = as->nIneqPenalized = 0;
  for (int32_t i = 0; i < r.nRows; ++i) {
    if (!lpRowIsPenalized(zc, as, i)) continue;
    ++(i < r.nEq ? as->nEqPenalized : as->nIneqPenalized);
  }
}

void resetIterationLpState(ActiveSetState *as) {
  LpSubproblem &lp = as->lp;
  lp.iterLpSolves = lp.iterQpSolves = lp.iterSimplexIters = 0;
  lp.objectiveKind = LP_OBJECTIVE_MODEL;
  as->lpSolveCount = 0;
  as->lpSeriesCount = 1;
  as->radiusRatio = 1.0;
  // A placeholder that no real reduction comes near; the feasibility solve of the steering
  // replaces it with the reduction it finds.
  as->lpInfeasReduction = kNoInfeasReduction;
  as->steeringOutcome = 0;
  as->steeringPhase = 1;
  as->lpInfeasStationary = 0;
  as->infeasAtLp = as->infeasCurrent;
  as->repeatLpAllowed = 1;
  as->repeatLpCount = 1;
}

void setRowBounds(ZV_context *zc, ActiveSetState *as) {
  const OneSidedRowForm &r = as->rows;
  LpSubproblem &lp = as->lp;
  const int32_t lpSolver = zc->options.act_lpsolver;
  const bool clp = lpSolver == ZV_ACT_LPSOLVER_INTERNAL;
  if (zc->pre_isLinear != 0) {
    cooMatVec(zc, 1, zc->pre_n, r.nRows, r.rowJacNnz, r.rowJacValues, r.rowJacRow, r.rowJacCol, as->x,
              lp.rowLower);
  } else {
    // Zeros let the loop below serve both cases. With rho = 3 the lower bound is -3 for a step
    // column, and 2 for a linear problem where J x = 5.
    std::fill(lp.rowLower, lp.rowLower + r.nRows, 0.0);
  }
  for (int32_t i = 0; i < r.nRows; ++i) {
    double lower = lp.rowLower[i] - as->rowValues[i];
    if (clp) lower = std::max(lower, -kClpBoundLimit);
    lp.rowLower[i] = lower;
    // An equality row reuses the limited lower value, so both sides stay equal even when the limit
    // has moved it.
    lp.rowUpper[i] = i < r.nEq ? lower : engineInfinity(lpSolver);
  }
}

}  // namespace

void setLpStepBounds(ZV_context *zc, int32_t n, int32_t nRows, int32_t nEq, int32_t nIneqRows, const double *x,
                     double radius, const double *xLo, const double *xUp, const double *rowValues,
                     double *colLower, double *colUpper, int32_t lpSolver, int32_t penaltyMode, int32_t sqpStep) {
  (void)nRows;
  (void)rowValues;
  const ActiveSetState *as = zc->activeSetState;
  const double inf = engineInfinity(lpSolver);
  const bool clp = lpSolver == ZV_ACT_LPSOLVER_INTERNAL;
  const bool misqp = as->misqpMode != 0;
  for (int32_t j = 0; j < n; ++j) {
    const int32_t kind = zc->pre_xBoundKind[j];
    double lower, upper;
    bool limited = false;
    if (zc->pre_isLinear != 0) {
      lower = kindHasLowerBound(kind) ? xLo[j] : -inf;
      upper = kindHasUpperBound(kind) ? xUp[j] : inf;
    } else if (sqpStep != 0 && !misqp) {
      // A QP step outside the mixed-integer mode gets only the shifted variable bounds; the radius
      // does not enter.
      lower = kindHasLowerBound(kind) ? xLo[j] - x[j] : -inf;
      upper = kindHasUpperBound(kind) ? xUp[j] - x[j] : inf;
    } else {
      double r = radius;
      if (sqpStep != 0) {
        const bool integer = zc->pre_xType != nullptr && zc->pre_xType[j] != 0;
        // For a mixed-integer QP step the radius argument is ignored: integer variables and
        // continuous ones have their own radii.
        r = integer ? as->integerRadius : as->trustRadius;
      }
      // With x = 1, bounds [0, 10] and r = 2 the step may range over [-1, 2].
      lower = std::max(-r, xLo[j] - x[j]);
      upper = std::min(r, xUp[j] - x[j]);
      limited = clp;
    }
    if (limited) {
      lower = std::max(lower, -kClpBoundLimit);
      upper = std::min(upper, kClpBoundLimit);
    }
    colLower[j] = lower;
    // Keeps the interval non-empty when x lies outside its bounds. For x = 5, an upper bound of 2,
    // no lower bound and r = 1, the values -1 and -3 become the fixed step -1.
    colUpper[j] = std::max(upper, lower);
  }
  if (penaltyMode == 0) return;
  // Two elastic columns for a penalised equality and one for an inequality, so the counts must
  // belong to the current penalty mode.
  const int32_t end = n + 2 * as->nEqPenalized + as->nIneqPenalized;
  (void)nEq;
  (void)nIneqRows;
  for (int32_t j = n; j < end; ++j) {
    colLower[j] = 0.0;
    colUpper[j] = inf;
  }
}

void rebuildLpStepBounds(ZV_context *zc, double radius) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  setLpStepBounds(zc, zc->pre_n, r.nRows, r.nEq, r.nIneqRows, as->x, radius, zc->pre_xLoBnds, zc->pre_xUpBnds,
                  as->rowValues, as->lp.colLower, as->lp.colUpper, zc->options.act_lpsolver, as->lpPenaltyMode,
                  as->sqpIteration);
}

void setLpPenaltyDimensions(ZV_context *zc, int32_t mode) {
  ActiveSetState *as = zc->activeSetState;
  // Stored before the count, because lpRowIsPenalized is handed the state and no mode of its own.
  as->lpPenaltyMode = mode;
  countPenalizedRows(zc, as);
  const int32_t elastic = 2 * as->nEqPenalized + as->nIneqPenalized;
  as->lpCols = zc->pre_n + elastic;
  as->lpRows = as->rows.nRows;
  // An elastic column has a single nonzero. One penalised equality and two inequalities add four
  // columns and four nonzeros.
  as->lpNnz = as->rows.rowJacNnz + elastic;
}

void setupLpSubproblem(ZV_context *zc, int32_t mode) {
  ActiveSetState *as = zc->activeSetState;
  OneSidedRowForm &r = as->rows;
  LpSubproblem &lp = as->lp;
  const int32_t n = zc->pre_n;
  setLpPenaltyDimensions(zc, mode);
  resetIterationLpState(as);
  // Even without an LP the dimensions and the steering state above have been renewed for this
  // iteration.
  if (as->skipLp != 0) return;
  rebuildLpStepBounds(zc, as->lpRadius);
  setRowBounds(zc, as);
  std::copy(as->gradient, as->gradient + n, lp.cost);
  // Pricing the elastic columns at the penalty parameter makes the LP objective the linear model
  // plus the penalised l1 row violation.
  std::fill(lp.cost + n, lp.cost + as->lpCols, zc->penaltyParam);
  // The pattern comes first: the value fill works from the column starts and fill positions.
  buildLpMatrixPattern(zc);
  fillLpMatrixValues(zc, r.rowJacNnz, r.rowJacValues, r.rowJacCol, as->lpMatStart, lp.fill, lp.values);
  if (zc->crossoverMode != 0 && lp.solved == 0) buildLpStartBasis(zc);
  as->parametricContinue = as->parametricLp != 0 ? 1 : 0;
}

double linearizedRowInfeasibility(ZV_context *zc, const OneSidedRowForm &rows, const double *rho, const double *d,
                                  double *w) {
  oneSidedJacobianTimes(zc, rows, d, w);
  for (int32_t i = 0; i < rows.nRows; ++i) w[i] += rho[i];
  return splitRowInfeasibility(rows, w);
}
