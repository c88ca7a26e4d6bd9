// Bound deduction on one row side: for the upper side u of a row, x_j <=
// (u - r)/a when a > 0 (>= when a < 0), r the minimum of the rest of the
// row; the lower side mirrors it with the maximum. Integer bounds are
// rounded; small improvements, huge values and tiny coefficients are not
// taken. Outcomes: bounds changed, or -205 when a variable's bounds cross.
#include "presolve/techniques/bound_deduction.h"

#include <algorithm>
#include <cmath>

#include "options/option_resolve.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/techniques/row_activity.h"

namespace {

constexpr double kTinyCoefficient = 1e-6;

bool integral(int32_t type) { return type == 1 || type == 2; }

// The improvement tests against the tight bound.
bool improves(double old, double v, bool upperBound, double minChange) {
  const double gain = upperBound ? old - v : v - old;
  return gain > minChange && gain / std::max(std::fabs(old), 1.0) > minChange;
}

void setTight(ZV_context *zc, PresolveData *pd, int32_t j, bool lower, double value) {
  double &b = lower ? zc->app_xLoTight[j] : zc->app_xUpTight[j];
  if (b == value) return;
  b = value;
  staleColumnActivities(zc, pd, j, lower);
}

// Bounds of j after a deduction on one side (upperChanged: its upper bound):
// snapped together, crossing reported, presolve bounds uncrossed.
int reconcile(ZV_context *zc, PresolveData *pd, int32_t j, bool upperChanged, double snapTol) {
  const double lo = zc->app_xLoTight[j], up = zc->app_xUpTight[j];
  if (std::fabs(lo - up) <= snapTol || lo > up) {
    if (std::fabs(lo - up) > snapTol && lo > up + zc->options.presolve_tol) {
      return reportInfeasibleVarBounds(zc, pd, j, lo, up);
    }
    setTight(zc, pd, j, !upperChanged, upperChanged ? lo : up);
  }
  double &pLo = zc->app_xLoPresolve[j], &pUp = zc->app_xUpPresolve[j];
  if (pLo > pUp) {
    if (upperChanged) {
      pUp = pLo;
      setTight(zc, pd, j, false, std::min(zc->app_xUpTight[j], pUp));
    } else {
      pLo = pUp;
      setTight(zc, pd, j, true, std::max(zc->app_xLoTight[j], pLo));
    }
  }
  return 0;
}

}  // namespace

DeductionTolerances deductionTolerances(const ZV_context *zc) {
  const SolverOptions &o = zc->options;
  return DeductionTolerances{eliminationTolerance(zc), o.presolveop_varbnd_rel_min_change * effectiveFeastol(zc),
                             o.presolveop_varbnd_abs_max_val};
}

bool integerVariable(const ZV_context *zc, int32_t j) {
  return (zc->app_xType != nullptr && integral(zc->app_xType[j])) ||
         (zc->app_xTypeSaved != nullptr && integral(zc->app_xTypeSaved[j]));
}

int scanRowSide(ZV_context *zc, PresolveData *pd, const RowSideScan &scan, RowSideVisitor &visitor) {
  const double range = zc->options.bndrange, ptol = zc->options.presolve_tol;
  const CompressedMatrix *rows = pd->rowMatrix;
  const double side = scan.upperSide ? zc->app_cUpPresolve[scan.row] : zc->app_cLoPresolve[scan.row];
  const int32_t rowSide = scan.upperSide ? 2 : 1;
  for (int64_t p = rows->lines[scan.row].start; p < rows->lines[scan.row].end; ++p) {
    const int32_t j = rows->minor[p];
    const double a = rows->values[p];
    if (a == 0.0 || zc->app_xPresolveRemoved[j] != 0) continue;
    const double r = visitor.residual(j, a);
    if (!(r > -range && r < range)) continue;
    double v = (side - r) / a;
    const bool upperBound = scan.upperSide == (a > 0);
    if (std::fabs(a) >= kTinyCoefficient && std::fabs(v) <= scan.tol.maxVal) {
      const bool integer = integerVariable(zc, j);
      if (integer) v = upperBound ? std::floor(v + ptol) : std::ceil(v - ptol);
      const double old = upperBound ? zc->app_xUpTight[j] : zc->app_xLoTight[j];
      if (improves(old, v, upperBound, scan.tol.minChange)) {
        const int32_t bside = upperBound ? BOUND_SIDE_UPPER : BOUND_SIDE_LOWER;
        if (scan.force != 0 || integer || mixedIntegerSubcontext(zc)) {
          deducePresolveBound(zc, pd, bside, j, scan.row, rowSide, v, a);
        } else {
          deduceTightBound(zc, pd, bside, j, scan.row, rowSide, v, a);
        }
        visitor.taken(j, a, upperBound);
      }
    }
    if (const int rc = reconcile(zc, pd, j, upperBound, scan.tol.snapTol)) return rc;
  }
  return 0;
}
