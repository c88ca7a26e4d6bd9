// Least-squares multipliers min ||g - J^T y|| (a correction of lambda for the
// CG algorithm), then the safeguards: negative inequality multipliers
// replaced by mu/s, the first-iteration clamp, the overall bound, the direct
// algorithm's cut of large products, and the bound-multiplier correction.
#include "interior/multipliers/barrier_ls_multipliers.h"

#include <algorithm>

#include "interior/multipliers/barrier_multiplier_repair.h"
#include "interior/state/barrier_state.h"
#include "linalg/qr_least_squares.h"
#include "linsys/linsys_solve.h"

namespace {

// The estimates are refined up to this many times against the AUG matrix.
constexpr int32_t kAugMaxRefine = 5;
constexpr double kCgIneqFloor = 1e-15;
constexpr double kMultiplierBound = 1e20;

bool directAlgorithm(const ZV_context *zc) { return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT; }

}  // namespace

void barrierLeastSquaresMultipliers(ZV_context *zc, const double *rhs, double *y) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    const int32_t d = std::max(np, nd);
    qrLeastSquaresSolve(zc, np, nd, bs->qrRank, bs->qrJacobian, np, bs->qrInts[0], bs->qrReals[0], bs->qrWork,
                        66 * d + 64, rhs, y);
    return;
  }
  double *zeros = bs->rowWork[4];
  std::fill(zeros, zeros + nd, 0.0);
  solveaug(zc, bs->stepWork[6], y, rhs, zeros, bs->kktVectors[0], bs->kktVectors[1], bs->kktVectors[2],
           bs->kktVectors[3], kAugMaxRefine);
}

void barrierLsMultipliers(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->initialPointPhase != 0 && zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX && bs->runIterCount == 1) return;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  const bool cg = zc->resolvedAlgorithm == ZV_ALG_BAR_CG && nd > 0;
  double *rhs = bs->stepWork[5];
  double *y = bs->lambdaLS;
  if (cg) barrierResidual(zc, bs->lambda, rhs);
  else std::copy(bs->objGrad, bs->objGrad + np, rhs);
  barrierLeastSquaresMultipliers(zc, rhs, y);
  if (cg) {
    for (int32_t i = 0; i < nd; ++i) y[i] += bs->lambda[i];
  }

  std::copy(y, y + nd, bs->lambdaLSPlus);
  replaceNegByZero(zc, bs->lambdaLSPlus);
  replaceNegByPrimal(zc, bs->mu, bs->x, y);
  if (bs->runIterCount == 0) {
    clampIneqMultipliers(zc, y, directAlgorithm(zc) ? zc->resolvedBarSlackboundpush : kCgIneqFloor);
  }
  for (int32_t i = 0; i < nd; ++i) y[i] = std::min(kMultiplierBound, std::max(-kMultiplierBound, y[i]));
  if (directAlgorithm(zc)) cutLargeIneqMultipliers(zc, y);
  correctBoundMultipliers(zc, y, rhs);
}
