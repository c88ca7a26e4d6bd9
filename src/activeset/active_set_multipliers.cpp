// Least-squares multipliers of the working set: grad = A^T z + y solved on
// the augmented system (or the dense QR factors), z scattered to the
// constraint and bound positions, then the sign rule: an inequality or
// bound multiplier below -tol becomes 0 (a fixed variable's keeps its sign).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "activeset/systems/active_set_systems.h"
#include "linalg/qr_least_squares.h"
#include "zorvan_params.h"

namespace {

constexpr int kLsRefineSteps = 5;
constexpr int32_t kFixedVariableMark = 2;

}  // namespace

int32_t computeLsMultipliers(ZV_context *zc, int32_t n, int32_t m, int32_t ineqStart, double tol,
                             int32_t ineqCount, double *work, double *lambda, const double *grad,
                             const int32_t *conMarks, const int32_t *varMarks, double *maxAbs) {
  ActiveSetState *as = zc->activeSetState;
  std::fill(lambda, lambda + m + n, 0.0);
  std::copy(grad, grad + n, work);
  std::fill(work + n, work + as->asAugDim, 0.0);
  double *z = work + n;
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    if (as->nActive > 0) {
      qrLeastSquaresSolve(zc, n, as->nActive, as->qrRank, as->qrA, n, as->qrJpvt, as->qrTau, as->qrWork,
                          66 * as->qrCapacity + 64, work, z);
    }
  } else {
    solveAugSystem(zc, work, kLsRefineSteps);
  }
  int32_t i = 0;
  for (int32_t j = 0; j < m; ++j) {
    if (conMarks[j] != 0) lambda[j] = z[i++];
  }
  for (int32_t j = 0; j < n; ++j) {
    if (varMarks[j] != 0) lambda[m + j] = z[i++];
  }
  for (int32_t k = ineqStart; k < ineqStart + ineqCount; ++k) {
    if (lambda[k] < -tol) lambda[k] = 0.0;
  }
  for (int32_t j = 0; j < n; ++j) {
    if (lambda[m + j] < -tol && std::abs(varMarks[j]) != kFixedVariableMark) lambda[m + j] = 0.0;
  }
  int32_t best = 0;
  for (int32_t k = 1; k < m + n; ++k) {
    if (std::fabs(lambda[k]) > std::fabs(lambda[best])) best = k;
  }
  *maxAbs = m + n > 0 ? std::fabs(lambda[best]) : 0.0;
  return best;
}
