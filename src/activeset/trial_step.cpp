// Trial-step assembly and the second-order correction. The correction solves
// A_W s = -r_W(xTrial) for the least-norm s (QR factors or the augmented
// system); in an SQP iteration with an EQP step the KKT system is solved with
// the model gradient at the EQP step. It is then cut by the largest share
// that keeps xTrial + s within the bounds (0 when a bound is already reached).
#include "activeset/trial_step.h"

#include <algorithm>
#include <vector>

#include "activeset/active_set_derivatives.h"
#include "activeset/systems/active_set_systems.h"
#include "activeset/eqp/eqp_step.h"
#include "linalg/blas.h"
#include "linalg/qr_least_squares.h"
#include "linalg/work_array.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

constexpr int kCorrectionRefineSteps = 1;

}  // namespace

void combineTrialStep(const ZV_context *zc, int32_t n, const double *x, const double *p, double *out,
                      const double *q, double alpha, const double *b, const double *d, int scaledSum) {
  if (scaledSum != 0) {
    for (int32_t i = 0; i < n; ++i) out[i] = alpha * (p[i] + q[i]);
    return;
  }
  const double *lo = zc->pre_xLoBnds, *up = zc->pre_xUpBnds;
  for (int32_t i = 0; i < n; ++i) {
    out[i] = b[i] + std::max(lo[i] - x[i] - b[i], std::min(alpha * d[i], up[i] - x[i] - b[i]));
  }
}

namespace {

// The continuous variables in order; empty outside MISQP mode or without
// integer variables.
std::vector<int32_t> continuousVariables(const ZV_context *zc) {
  std::vector<int32_t> kept;
  if (zc->activeSetState->misqpMode == 0 || zc->pre_xType == nullptr) return kept;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    if (!integerVariableType(zc->pre_xType[j])) kept.push_back(j);
  }
  if (kept.size() == static_cast<size_t>(zc->pre_n)) kept.clear();
  return kept;
}

void rebuildAug(ZV_context *zc, ActiveSetState &as, int mode) {
  buildAugSystem(zc, mode, zc->pre_n, as.nActive, as.wsJacNnz, as.wsJacValues, as.wsJacRow, as.wsJacCol);
  factorAugSystem(zc, mode);
}

// The MISQP correction moves the continuous variables only: the augmented
// system without the integer columns.
void reducedCorrection(ZV_context *zc, ActiveSetState &as, const std::vector<int32_t> &continuous, double *s) {
  const int32_t nv = static_cast<int32_t>(continuous.size());
  const WorkArray<double> v(zc, int64_t{nv} + as.nActive);
  std::fill(v.data(), v.data() + nv, 0.0);
  fillWorkingSetResiduals(zc, as, as.rowValuesTrial, as.xTrial, v.data() + nv);
  rebuildAug(zc, as, kAugReduced);
  solveAugSystem(zc, v.data(), kCorrectionRefineSteps);
  std::fill(s, s + zc->pre_n, 0.0);
  for (int32_t k = 0; k < nv; ++k) s[continuous[k]] = v[k];
  rebuildAug(zc, as, kAugFull);
}

}  // namespace

int activeset::secondOrderCorrection(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n;
  const WorkArray<double> v(zc, int64_t{n} + as.nActive);
  fillWorkingSetResiduals(zc, as, as.rowValuesTrial, as.xTrial, v.data() + n);
  double *s = as.socStep;
  const std::vector<int32_t> continuous = continuousVariables(zc);
  const bool kkt = as.sqpQpStep != 0 && as.eqpUsed != 0;
  if (zc->resolvedLinsolver != ZV_LINSOLVER_DENSEQR && !kkt && !continuous.empty()) {
    reducedCorrection(zc, as, continuous, s);
  } else if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    std::fill(s, s + n, 0.0);
    if (as.nActive > 0) qrMinNormSolve(zc, n, as.nActive, as.qrRank, as.qrA, as.qrQ, n, as.qrInvPerm, v.data() + n, s);
  } else {
    if (kkt) {
      if (hessianVectorProduct(zc, as, EVALHV, n, presolvedHessian(zc), as.x, as.rows.rowMultipliers, as.eqpStep,
                               v.data()) != 0) {
        return 1;
      }
      for (int32_t j = 0; j < n; ++j) v[j] = -(v[j] + as.eqpGradient[j]);
      solveKktSystem(zc, v.data(), 0);
    } else {
      solveAugSystem(zc, v.data(), kCorrectionRefineSteps);
    }
    std::copy(v.data(), v.data() + n, s);
  }
  double alpha = 1.0;
  for (int32_t j = 0; j < n; ++j) {
    if (s[j] > 0.0) alpha = std::min(alpha, std::max(0.0, (zc->pre_xUpBnds[j] - as.xTrial[j]) / s[j]));
    if (s[j] < 0.0) alpha = std::min(alpha, std::max(0.0, (zc->pre_xLoBnds[j] - as.xTrial[j]) / s[j]));
  }
  blasDscal(zc, n, s, 1, alpha);
  return 0;
}
