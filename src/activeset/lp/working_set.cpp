// Working set from the LP solution: a row enters when the LP holds it at its
// bound (its elastic columns at zero), a bound when the LP column sits at it
// rather than at the side of the LP box; never more than n entries. Also the
// working-set Jacobian and the residual estimate of an LP warm start.
#include "activeset/lp/working_set.h"

#include <algorithm>
#include <cmath>

#include "activeset/lp/lp_setup.h"
#include "activeset/lp/working_set_jacobian.h"
#include "lp/lp_subproblem.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "zorvan_params.h"

namespace {

// Moves between an LP basis and a working set of rows and bounds. After an LP step, rows and then
// bounds are classified from basis statuses, or from closeness to the bound when sqpQpStep is set,
// and the working-set Jacobian is rebuilt from the result. For a warm start the direction is
// reversed: residuals at x pick the working set, which then sets the statuses. Both share lpBasis,
// laid out as the LP columns followed by the rows.
constexpr double kQpActiveTol = 1e-4;
constexpr double kLpActiveTol = 1e-6;
constexpr double kDegenerateTol = 1e-6;
constexpr double kEstimateTol = 1e-4;


// The floor of 1 makes the test absolute for small bounds: a gap of 0.05 passes a tolerance of
// 1e-4 at bound 1000 (ratio 5e-5) but not at bound 0.
bool relativelyNear(double bound, double value, double tol) {
  return std::fabs(bound - value) / std::max(1.0, std::fabs(bound)) < tol;
}

// Elastic columns of the rows in order: the next p, q (equality) or s column.
struct ElasticCursor {
  int32_t eq = 0, ineq = 0;
};

int32_t boxSide(int32_t status) {
  if (status == LP_BASIS_AT_LOWER) return -1;
  if (status == LP_BASIS_AT_UPPER) return 1;
  return 0;
}

}  // namespace

void activeSetFromLpSolution(ZV_context *zc, double radius) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n;
  const bool qp = as->sqpQpStep != 0;
  const double tol = as->sqpIteration != 0 ? kQpActiveTol : kLpActiveTol;
  const double *d = as->lpStep, *x = as->x;
  const int32_t *basis = as->lpBasis, *rowStatus = as->lpBasis + as->lpCols;
  linearizedRowInfeasibility(zc, r, as->rowValues, d, as->rowValuesLp);
  const double *w = as->rowValuesLp;
  // Reads wsVar, wsRow and the active counts, so it has to run after all of them are final.
  auto finish = [&] {
    buildWorkingSetJacobian(n, r.nRows, as->nActiveEq, as->nActiveIneq, &as->wsJacNnz, r.rowJacNnz, as->wsVar,
                            as->wsRow, r.rowJacValues, r.rowJacRow, r.rowJacCol, as->wsJacValues, as->wsJacRow,
                            as->wsJacCol);
  };
  // The previous working set, its counts and wsUnchangedCount are kept here; only the linearised
  // row values and the Jacobian are refreshed.
  if (zc->crossoverMode != 0 && as->skipLp != 0) {
    finish();
    return;
  }
  as->nActiveEq = as->nActiveIneq = as->nActiveBounds = as->nBoxActive = 0;
  as->degenerateEq = as->degenerateIneq = as->degenerateBounds = 0;
  int32_t changes = 0;
  const int32_t eqCols = as->nEqPenalized;
  ElasticCursor cursor;
  for (int32_t i = 0; i < r.nRows; ++i) {
    const bool eq = i < r.nEq;
    const bool penalized = lpRowIsPenalized(zc, as, i);
    bool active;
    if (qp) {
      active = std::fabs(w[i]) < tol * std::max(1.0, std::fabs(as->rowValues[i]));
    } else if (eq) {
      active = rowStatus[i] != LP_BASIS_BASIC;
      if (penalized) {
        // The columns run as n variables, eqCols of p, eqCols of q, then s. With n = 5 and eqCols
        // = 2, the second penalised equality reads columns 6 and 8, and the first penalised
        // inequality reads column 9.
        active = active && basis[n + cursor.eq] == LP_BASIS_AT_LOWER && basis[n + eqCols + cursor.eq] == LP_BASIS_AT_LOWER;
      }
    } else {
      active = rowStatus[i] == LP_BASIS_AT_LOWER;
      if (penalized) active = active && basis[n + 2 * eqCols + cursor.ineq] == LP_BASIS_AT_LOWER;
    }
    // Advances for inactive rows and in QP steps too, or the next penalised row would read another
    // row's elastic column.
    if (penalized) ++(eq ? cursor.eq : cursor.ineq);
    const int32_t entered = as->nActiveEq + as->nActiveIneq;
    const bool room = eq ? as->nActiveEq < n : entered < n;
    const int32_t before = as->wsRow[i];
    if (active && room) {
      as->wsRow[i] = entered + 1;
      ++(eq ? as->nActiveEq : as->nActiveIneq);
      as->wsRowMark[i] = -1;
    } else {
      as->wsRow[i] = 0;
      as->wsRowMark[i] = 0;
      // A tight row that did not enter, be it for its status or for lack of room, counts as
      // degenerate.
      if (std::fabs(w[i]) <= kDegenerateTol) ++(eq ? as->degenerateEq : as->degenerateIneq);
    }
    // Only entering or leaving counts as a change; a new position within the set does not.
    if ((before != 0) != (as->wsRow[i] != 0)) ++changes;
  }
  for (int32_t j = 0; j < n; ++j) {
    const int32_t kind = zc->pre_xBoundKind[j], status = basis[j];
    const int32_t beforeVar = as->wsVar[j], beforeBox = as->wsBoxState[j];
    const double lo = zc->pre_xLoBnds[j], up = zc->pre_xUpBnds[j], xd = x[j] + d[j];
    const bool room = as->nActiveEq + as->nActiveIneq + as->nActiveBounds < n;
    int32_t ws = 0, box = qp ? 0 : boxSide(status);
    if (kind != BOUND_FREE) {
      // An at-lower status means the variable's own bound only if that bound lies within the
      // radius or is practically reached. With x = 3, lower bound 0 and radius 1, 0 - 3 is below
      // -1, so the step to 2 ended at the box and the bound stays out; radius 5 would let it
      // enter.
      const bool atLower = kindHasLowerBound(kind) && (qp ? relativelyNear(lo, xd, tol)
                                                 : status == LP_BASIS_AT_LOWER &&
                                                       (lo - x[j] >= -radius || relativelyNear(lo, xd, tol)));
      const bool atUpper = kindHasUpperBound(kind) && (qp ? relativelyNear(up, xd, tol)
                                                 : status == LP_BASIS_AT_UPPER &&
                                                       (up - x[j] <= radius || relativelyNear(up, xd, tol)));
      if (atLower && room) {
        ws = kind == BOUND_EQUAL ? -2 : -1;
      } else if (atUpper && room) {
        ws = kind == BOUND_EQUAL ? 2 : 1;
      } else if (std::fabs(xd - lo) <= kDegenerateTol || std::fabs(xd - up) <= kDegenerateTol) {
        ++as->degenerateBounds;
      }
      if (ws != 0) {
        box = 0;
        ++as->nActiveBounds;
      }
    }
    as->wsVar[j] = ws;
    as->wsBoxState[j] = box;
    as->nBoxActive += box != 0 ? 1 : 0;
    changes += (beforeVar != ws ? 1 : 0) + (beforeBox != box ? 1 : 0);
  }
  as->nActive = as->nActiveEq + as->nActiveIneq + as->nActiveBounds;
  as->degenerateCount = as->degenerateEq + as->degenerateIneq + as->degenerateBounds;
  as->wsChanges = changes;
  finish();
  as->wsUnchangedCount = changes == 0 ? as->wsUnchangedCount + 1 : 0;
  if (zc->options.debug == ZV_DEBUG_PROBLEM && as->nActive > n) {
    logMessage(zc, "WARNING: LP solution: numActive = %d > n = %d\n", as->nActive, n);
  }
}

// Equalities enter first, then inequalities, then bounds, so once n entries are in, the later
// candidates are dropped. Complementarity rows are not tested and stay outside, since the loop
// reaches rows through conToRow.
int32_t estimateActiveSetFromResiduals(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n;
  const double *v = as->rowValues, *x = as->x;
  as->nActive = as->nActiveEq = as->nActiveIneq = as->nActiveBounds = 0;
  std::fill(as->wsRow, as->wsRow + r.nRows, 0);
  auto enter = [&](int32_t row, bool eq) {
    if (as->nActive >= n) return;
    as->wsRow[row] = ++as->nActive;
    ++(eq ? as->nActiveEq : as->nActiveIneq);
  };
  for (int32_t i = 0; i < r.nEq; ++i) enter(i, true);
  for (int32_t k = 0; k < zc->pre_m; ++k) {
    const int32_t type = zc->conType[k], row = r.conToRow[k] - 1;
    if (type == BOUND_LOWER || type == BOUND_UPPER) {
      if (v[row] <= kEstimateTol) enter(row, false);
    } else if (type == BOUND_RANGE) {
      // Only the side with the smaller residual can enter, so a range never puts both rows in.
      // Limits 0 and 5 with c = 4.99995 leave 4.99995 and 0.00005, and the upper row enters.
      const int32_t pick = v[row + 1] < v[row] ? row + 1 : row;
      if (v[pick] <= kEstimateTol) enter(pick, false);
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    const int32_t kind = zc->pre_xBoundKind[j];
    const double toLower = x[j] - zc->pre_xLoBnds[j], toUpper = zc->pre_xUpBnds[j] - x[j];
    int32_t ws = 0;
    switch (kind) {
      case BOUND_LOWER: ws = toLower <= kEstimateTol ? -1 : 0; break;
      case BOUND_UPPER: ws = toUpper <= kEstimateTol ? 1 : 0; break;
      case BOUND_EQUAL: ws = -1; break;
      case BOUND_RANGE:
        if (std::min(toLower, toUpper) <= kEstimateTol) ws = toLower <= toUpper ? -1 : 1;
        break;
      default: break;
    }
    if (ws != 0 && as->nActive >= n) ws = 0;
    if (ws != 0) {
      ++as->nActive;
      ++as->nActiveBounds;
    }
    as->wsVar[j] = ws;
  }
  // LP statuses.
  int32_t nonBasic = 0;
  int32_t *basis = as->lpBasis;
  auto set = [&](int64_t slot, int32_t status) {
    basis[slot] = status;
    nonBasic += status != LP_BASIS_BASIC ? 1 : 0;
  };
  for (int32_t j = 0; j < n; ++j) {
    const int32_t ws = as->wsVar[j];
    set(j, ws < 0 ? LP_BASIS_AT_LOWER : ws > 0 ? LP_BASIS_AT_UPPER : LP_BASIS_BASIC);
  }
  for (int32_t j = n; j < as->lpCols; ++j) set(j, LP_BASIS_AT_LOWER);
  // Equality rows are set to their lower status even when the working set was full and they did
  // not enter it.
  for (int32_t i = 0; i < r.nRows; ++i) {
    set(int64_t{as->lpCols} + i, i < r.nEq || as->wsRow[i] != 0 ? LP_BASIS_AT_LOWER : LP_BASIS_BASIC);
  }
  // A complete basis leaves exactly lpCols of the lpCols + nRows slots nonbasic, so any other
  // count means that these statuses do not form one as they stand.
  return nonBasic;
}
