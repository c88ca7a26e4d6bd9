// The normal step of an SLQP iteration: the least-norm step onto the
// linearised working set, A_W d = -r_W, from the QR factors or the augmented
// system, cut to lpRadiusFactor times the trust radius and, when the LP is
// skipped, to the variable bounds.
#include <algorithm>

#include "activeset/systems/active_set_systems.h"
#include "activeset/eqp/eqp_step.h"
#include "linalg/blas.h"
#include "linalg/qr_least_squares.h"
#include "linalg/work_array.h"
#include "zorvan_params.h"

namespace {

constexpr int kLeastNormRefineSteps = 1;

// The largest t in [0, 1] (or below 0) with lo <= x + t d <= up.
double boundStepRatio(const ZV_context *zc, const double *x, const double *d) {
  double t = 1.0;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    if (d[j] > 0.0) t = std::min(t, (zc->pre_xUpBnds[j] - x[j]) / d[j]);
    if (d[j] < 0.0) t = std::min(t, (zc->pre_xLoBnds[j] - x[j]) / d[j]);
  }
  return t;
}

}  // namespace

double computeNormalStep(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n;
  double *d = as.normalStep;
  const WorkArray<double> v(zc, int64_t{n} + as.nActive);
  fillWorkingSetResiduals(zc, as, as.rowValues, as.x, v.data() + n);
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    std::fill(d, d + n, 0.0);
    if (as.nActive > 0) qrMinNormSolve(zc, n, as.nActive, as.qrRank, as.qrA, as.qrQ, n, as.qrInvPerm, v.data() + n, d);
  } else {
    solveAugSystem(zc, v.data(), kLeastNormRefineSteps);
    std::copy(v.data(), v.data() + n, d);
  }
  double norm = blasDnrm2(zc, n, d, 1);
  const double radius = as.lpRadiusFactor * as.trustRadius;
  if (norm > 0.0 && radius / norm < 1.0) {
    blasDscal(zc, n, d, 1, radius / norm);
    norm = blasDnrm2(zc, n, d, 1);
  }
  if (as.skipLp != 0) {
    const double t = boundStepRatio(zc, as.x, d);
    if (t >= 0.0 && t < 1.0) {
      blasDscal(zc, n, d, 1, t);
      norm = blasDnrm2(zc, n, d, 1);
    }
  }
  return norm;
}
