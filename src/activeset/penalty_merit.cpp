// The l1 infeasibility of the one-sided rows, the predicted and actual
// reductions of the merit function and the slope of its linearised model.
#include "activeset/penalty_merit.h"

#include <algorithm>
#include <cmath>

#include "linalg/blas.h"
#include "linalg/sparse_products.h"

namespace {

constexpr double kPredFloor = 2.220446049250313e-16;
constexpr double kLinFeasibleTol = 1e-6;
constexpr int32_t kConLinear = 1;

double rowViolation(const OneSidedRowForm &rows, int32_t i, double v) {
  // With v = -0.3 either kind of row is violated by 0.3; with v = 0.3 an equality row is violated
  // by 0.3 and an inequality row not at all.
  return i < rows.nEq ? std::fabs(v) : std::max(0.0, -v);
}

}  // namespace

// Reads only nEq and nIneqRows from the form, which lets actualReduction pass one with just those
// two set.
double splitRowInfeasibility(const OneSidedRowForm &rows, const double *r) {
  double sum = 0.0;
  for (int32_t i = 0; i < rows.nEq + rows.nIneqRows; ++i) sum += rowViolation(rows, i, r[i]);
  return sum;
}

double linearRowInfeasibility(const ZV_context *zc, const OneSidedRowForm &rows, const double *r) {
  double worst = 0.0;
  for (int32_t i = 0; i < rows.nEq + rows.nIneqRows; ++i) {
    const int32_t con = rows.rowToCon != nullptr ? rows.rowToCon[i] : -1;
    if (con < 0 || zc->pre_cType == nullptr || zc->pre_cType[con] != kConLinear) continue;
    worst = std::max(worst, rowViolation(rows, i, r[i]));
  }
  return worst;
}

void oneSidedJacobianTimes(ZV_context *zc, const OneSidedRowForm &rows, const double *d, double *out) {
  cooMatVec(zc, 1, 0, rows.nRows, rows.rowJacNnz, rows.rowJacValues, rows.rowJacRow, rows.rowJacCol, d, out);
}

int predictedReduction(ZV_context *zc, ActiveSetState &as, double nu, int32_t n, const double *d,
                       const double *g, const StoredHessian &h, const double *r, double *pred, double *hd,
                       double *rowWork, int32_t *linFeasible) {
  if (hessianVectorProduct(zc, as, EVALHV, n, h, as.x, as.rows.rowMultipliers, d, hd) != 0) return 1;
  const double q = blasDdot(zc, n, g, 1, d, 1) + 0.5 * blasDdot(zc, n, d, 1, hd, 1);
  oneSidedJacobianTimes(zc, as.rows, d, rowWork);
  for (int32_t i = 0; i < as.rows.nRows; ++i) rowWork[i] += r[i];
  const double linInfeas = splitRowInfeasibility(as.rows, rowWork);
  // With q = 0.5, decrease = -1 and nu = 10 the raw value is -10.5. Unless the LP was skipped, the
  // negative decrease is cut to 0 and the result raised to 2.2e-16, so the prediction stays
  // positive.
  const double decrease = splitRowInfeasibility(as.rows, r) - linInfeas;
  *pred = as.skipLp != 0 ? -q + nu * decrease : std::max(kPredFloor, -q + nu * std::max(0.0, decrease));
  *linFeasible = linInfeas <= kLinFeasibleTol ? 1 : 0;
  return 0;
}

// Positive when the merit falls: nu = 10, infeasibility going from 3 to 2.5 and f from 1 to 4 give
// 5 - 3 = 2.
double actualReduction(double nu, double fOld, double fNew, int32_t nEq, int32_t nIneq, const double *rOld,
                       const double *rNew) {
  OneSidedRowForm rows;
  rows.nEq = nEq;
  rows.nIneqRows = nIneq;
  return nu * (splitRowInfeasibility(rows, rOld) - splitRowInfeasibility(rows, rNew)) + (fOld - fNew);
}

double penaltyModelSlope(double nu, ZV_context *zc, const double *d, double *jd) {
  const ActiveSetState &as = *zc->activeSetState;
  const OneSidedRowForm &rows = as.rows;
  oneSidedJacobianTimes(zc, rows, d, jd);
  const double *r = as.rowValues;
  double penalty = 0.0;
  for (int32_t i = 0; i < rows.nEq + rows.nIneqRows; ++i) {
    if (i < rows.nEq) {
      // At r = 0 the absolute value has a kink, so an equality row costs |jd| whichever way it
      // moves; away from 0 the sign of r decides.
      penalty += r[i] > 0.0 ? jd[i] : r[i] < 0.0 ? -jd[i] : std::fabs(jd[i]);
    } else if (r[i] < 0.0) {
      // A violated inequality row gains by rising: jd = 3 lowers the penalty slope by 3. At
      // exactly 0 only a fall costs, and a satisfied row adds nothing.
      penalty -= jd[i];
    } else if (r[i] == 0.0) {
      penalty += std::max(0.0, -jd[i]);
    }
  }
  return blasDdot(zc, zc->pre_n, as.gradient, 1, d, 1) + nu * penalty;
}
