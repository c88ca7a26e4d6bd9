// The multiplier LP at the final point: one equality row per variable,
//   sum_i J_ij y_i + side_j z_j + p_j - q_j = g_j,
// columns y (rows), z (bounds), p and q (stationarity slacks, cost 1). A row
// multiplier costs max(r_i, 0) per unit, a bound multiplier the distance to
// its bound. Outcomes: the multipliers and bound sides when the LP ends
// optimal; otherwise (limit, failure, engine exception) the method keeps its
// own. Out of memory raises ZvFatalError{-503}.
#include "activeset/lp/multiplier_lp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "activeset/active_set_state.h"
#include "lp/clp_lp_path.h"
#include "lp/lp_data_clean.h"
#include "lp/lp_subproblem.h"
#include "activeset/lp/lp_setup.h"
#include "lp/multiplier_lp_clp.h"
#include "lp/multiplier_lp_engines.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "zorvan_params.h"

namespace {

constexpr int kMinIterationLimit = 100;
constexpr int kIterationsPerDimension = 2;
// Sides of a bound multiplier (the wsVar codes).
constexpr int32_t kSideFixed = -2, kSideLower = -1, kSideNone = 0, kSideUpper = 1;

int iterationLimit(const ZV_context *zc, int32_t n, int32_t ncols) {
  if (zc->options.simplex_maxit > 0) return zc->options.simplex_maxit;
  return std::max(kMinIterationLimit, kIterationsPerDimension * std::max(n, ncols));
}

struct BoundColumn {
  int32_t side;
  double cost, lower, upper;
};

// The bound multiplier of x_j: its side, cost and column bounds.
BoundColumn boundColumn(const ZV_context *zc, int32_t j, double x, double inf) {
  const double lo = zc->pre_xLoBnds[j], up = zc->pre_xUpBnds[j], range = zc->options.bndrange;
  const bool hasLo = std::fabs(lo) < range, hasUp = std::fabs(up) < range;
  if (hasLo && hasUp) {
    if (zc->pre_xBoundKind[j] == BOUND_EQUAL) return {kSideFixed, 0.0, -inf, inf};
    if (up - x >= x - lo) return {kSideLower, std::max(x - lo, 0.0), 0.0, inf};
    return {kSideUpper, std::max(up - x, 0.0), 0.0, inf};
  }
  if (hasLo) return {kSideLower, std::max(x - lo, 0.0), 0.0, inf};
  if (hasUp) return {kSideUpper, std::max(up - x, 0.0), 0.0, inf};
  return {kSideNone, 0.0, 0.0, 0.0};
}

// LP2 from the block: columns of the rows (the row Jacobian transposed),
// of the bounds, then the positive and negative slacks.
void buildMultiplierLp(const ZV_context *zc, const ActiveSetState &as, MultiplierLpData &lp, int32_t *sides) {
  const OneSidedRowForm &r = as.rows;
  const int32_t n = zc->pre_n, mRows = r.nRows;
  const double inf = zc->options.act_lpsolver == ZV_ACT_LPSOLVER_INTERNAL ? DBL_MAX : kOtherEngineInfinity;
  lp.nrows = n;
  lp.ncols = mRows + 3 * n;
  const int64_t nnz = r.rowJacNnz + 3 * int64_t{n};
  lp.starts.assign(static_cast<size_t>(lp.ncols) + 1, 0);
  for (int32_t i = 0; i < mRows; ++i) lp.starts[i + 1] = lp.starts[i] + r.rowEntryCount[i];
  for (int32_t c = mRows; c < lp.ncols; ++c) lp.starts[c + 1] = lp.starts[c] + 1;
  lp.rowIndex.assign(static_cast<size_t>(nnz), 0);
  lp.values.assign(static_cast<size_t>(nnz), 0.0);
  lp.cost.assign(static_cast<size_t>(lp.ncols), 0.0);
  lp.colLower.assign(static_cast<size_t>(lp.ncols), 0.0);
  lp.colUpper.assign(static_cast<size_t>(lp.ncols), inf);
  lp.rowLower.assign(as.gradient, as.gradient + n);
  lp.rowUpper.assign(as.gradient, as.gradient + n);
  // Row multipliers: Jacobian row i becomes column i.
  std::vector<int64_t> fill(lp.starts.begin(), lp.starts.begin() + mRows);
  for (int64_t k = 0; k < r.rowJacNnz; ++k) {
    const int64_t pos = fill[r.rowJacRow[k] - 1]++;
    lp.rowIndex[pos] = r.rowJacCol[k] - 1;
    lp.values[pos] = r.rowJacValues[k];
  }
  for (int32_t i = 0; i < mRows; ++i) {
    if (i < r.nEq) {
      lp.colLower[i] = -inf;
    } else {
      lp.cost[i] = std::max(as.rowValues[i], 0.0);
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    const BoundColumn b = boundColumn(zc, j, as.x[j], inf);
    sides[j] = b.side;
    const int32_t z = mRows + j, p = mRows + n + j, q = mRows + 2 * n + j;
    lp.cost[z] = b.cost;
    lp.colLower[z] = b.lower;
    lp.colUpper[z] = b.upper;
    lp.cost[p] = lp.cost[q] = 1.0;
    const double coefficients[] = {b.side == kSideLower || b.side == kSideFixed ? 1.0 : -1.0, 1.0, -1.0};
    const int32_t columns[] = {z, p, q};
    for (int t = 0; t < 3; ++t) {
      lp.rowIndex[lp.starts[columns[t]]] = j;
      lp.values[lp.starts[columns[t]]] = coefficients[t];
    }
  }
}

// The multipliers of an optimal LP into the block; negative ones of
// inequality rows and of bounds that are not fixed are cleared.
void takeMultipliers(ZV_context *zc, ActiveSetState &as, const MultiplierLpData &lp, const int32_t *sides) {
  const OneSidedRowForm &r = as.rows;
  const int32_t n = zc->pre_n, mRows = r.nRows;
  const double tol = zc->resolvedOpttol;
  const bool debug = zc->options.debug == ZV_DEBUG_PROBLEM;
  double *y = r.rowMultipliers;
  for (int32_t k = 0; k < mRows; ++k) {
    double v = lp.solution[k];
    if (k >= r.nEq && v < -tol) {
      if (debug) logMessage(zc, "Negative lambda constraint!, lambdaCon[%d]=%e\n", k, v);
      v = 0.0;
    }
    y[k] = v;
  }
  for (int32_t l = 0; l < n; ++l) {
    double v = zc->pre_xBoundKind[l] == BOUND_FREE ? 0.0 : lp.solution[mRows + l];
    if (v < -tol && sides[l] != kSideFixed) {
      if (debug) logMessage(zc, "Negative lambda bound!, lambdaBound[%d]=%e\n", l, v);
      v = 0.0;
    }
    y[mRows + l] = v;
    as.wsVar[l] = sides[l];
  }
}

}  // namespace

void solveMultiplierLp(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n;
  try {
    MultiplierLpData lp;
    std::vector<int32_t> sides(static_cast<size_t>(n), kSideNone);
    buildMultiplierLp(zc, as, lp, sides.data());
    cleanLpData(zc, lp.ncols, lp.nrows, lp.starts[lp.ncols], lp.cost.data(), lp.values.data(), lp.colLower.data(),
                lp.colUpper.data(), lp.rowLower.data(), lp.rowUpper.data());
    const int limit = iterationLimit(zc, n, lp.ncols);
    int32_t status = LP_STATUS_FAILED;
    switch (zc->options.act_lpsolver) {
      case ZV_ACT_LPSOLVER_CPLEX: status = solveMultiplierLpCplex(zc, lp, limit); break;
      case ZV_ACT_LPSOLVER_XPRESS: status = solveMultiplierLpXpress(zc, lp, limit); break;
      default: status = solveMultiplierLpClp(zc, lp, limit); break;
    }
    if (status == LP_STATUS_OPTIMAL) takeMultipliers(zc, as, lp, sides.data());
  } catch (const std::bad_alloc &) {
    lpSolverOutOfMemory(zc, false);
  }
}
