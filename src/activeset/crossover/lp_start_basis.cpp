// The start basis of the first LP of a crossover, from the working set
// handed over by the interior point: working-set bounds and rows and every
// elastic column non-basic, the rest basic. When that leaves too few
// non-basic columns, step columns outside the working set are put at the
// side of the LP box the Lagrangian gradient pushes them to, cheapest first.
#include "activeset/crossover/lp_start_basis.h"

#include <cfloat>

#include "activeset/active_set_state.h"
#include "linalg/sorting.h"
#include "linalg/work_array.h"
#include "lp/lp_subproblem.h"
#include "solve/optimality.h"

namespace {

constexpr double kBoxMargin = 1e-8;

int32_t stepColumnStatus(int32_t mark) {
  if (mark < 0) return LP_BASIS_AT_LOWER;
  if (mark > 0) return LP_BASIS_AT_UPPER;
  return LP_BASIS_BASIC;
}

// Step columns outside the working set at the box side the Lagrangian
// gradient gL points to, in the order of -bound / gL, until `missing` are set
// (only for a problem that is not an LP).
void boxColumnsFromGradient(ZV_context *zc, ActiveSetState *as, int32_t missing) {
  const int32_t n = zc->pre_n;
  const WorkArray<double> gL(zc, n), keys(zc, n);
  const WorkArray<int32_t> order(zc, n);
  lagrangianGradientNorm(n, zc->pre_m, zc->pre_nnzJ, zc->pre_jacIndexCons, zc->pre_jacIndexVars, zc->pre_jac,
                         zc->pre_objGrad, zc->pre_l, gL.data());
  const double *colLower = as->lp.colLower, *colUpper = as->lp.colUpper;
  for (int32_t j = 0; j < n; ++j) {
    order[j] = j;
    keys[j] = DBL_MAX;
    if (as->wsVar[j] != 0 || gL[j] == 0.0) continue;
    keys[j] = -(gL[j] < 0.0 ? colUpper[j] : colLower[j]) / gL[j];
  }
  if (n > 1) quickSortDoubleInt(keys.data(), order.data(), 0, n - 1);
  const double radius = as->lpRadius;
  int32_t added = 0;
  for (int32_t p = 0; p < n && added < missing; ++p) {
    const int32_t j = order[p];
    if (as->wsVar[j] != 0) continue;
    const double x = as->x[j], lo = zc->pre_xLoBnds[j], hi = zc->pre_xUpBnds[j];
    if (gL[j] < 0.0 && hi - x + kBoxMargin > radius) {
      as->lpBasis[j] = LP_BASIS_AT_UPPER;
      ++added;
    } else if (gL[j] > 0.0 && lo - x + kBoxMargin < -radius) {
      as->lpBasis[j] = LP_BASIS_AT_LOWER;
      ++added;
    }
  }
}

}  // namespace

void buildLpStartBasis(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n;
  int32_t *basis = as->lpBasis, *rowStatus = as->lpBasis + as->lpCols;
  int32_t nonBasic = 0;
  auto set = [&](int32_t *slot, int32_t status) {
    *slot = status;
    nonBasic += status != LP_BASIS_BASIC ? 1 : 0;
  };
  for (int32_t j = 0; j < n; ++j) set(&basis[j], stepColumnStatus(as->wsVar[j]));
  // Elastic columns in row order: p and q of each penalised equality row, s
  // of each penalised inequality row.
  int32_t eqCursor = 0, ineqCursor = 0;
  const int32_t qStart = n + as->nEqPenalized, sStart = n + 2 * as->nEqPenalized;
  for (int32_t i = 0; i < r.nRows; ++i) {
    const bool eq = i < r.nEq;
    if (lpRowIsPenalized(zc, as, i)) {
      if (eq) {
        set(&basis[n + eqCursor], LP_BASIS_AT_LOWER);
        set(&basis[qStart + eqCursor], LP_BASIS_AT_LOWER);
        ++eqCursor;
      } else {
        set(&basis[sStart + ineqCursor++], LP_BASIS_AT_LOWER);
      }
    }
    set(&rowStatus[i], eq || as->wsRow[i] != 0 ? LP_BASIS_AT_LOWER : LP_BASIS_BASIC);
  }
  if (nonBasic < as->lpCols && zc->pre_isLinear == 0) boxColumnsFromGradient(zc, as, as->lpCols - nonBasic);
}
