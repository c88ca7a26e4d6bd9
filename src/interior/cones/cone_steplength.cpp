// Step lengths and repairs of the cone parts of the barrier iterate.
// Outcomes: the step lengths through their out arguments (always 0 as the
// return), the repaired vectors in place.
#include "interior/cones/cone_steplength.h"

#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_block.h"
#include "interior/cones/cone_kernels.h"
#include "interior/cones/cone_loop.h"
#include "linalg/blas.h"

namespace {

constexpr double kCenterCutFactor = 0.01;
constexpr int kCenterCutPasses = 2;

bool noCones(const ConeData *cd) { return cd == nullptr || cd->numCones == 0; }

// Determinants of x + step dx, block by block, into det (work: coneDim).
void trialDeterminants(ZV_context *zc, const ConeData &cd, const double *x, const double *dx, double step,
                       double *work, double *det) {
  blasDcopy(zc, cd.coneDim, x, 1, work, 1);
  blasDaxpy(zc, cd.coneDim, dx, 1, work, 1, step);
  SOConeDet(zc, work, det);
}

}  // namespace

// Finds one step for all cones by taking the smallest limit over the blocks, at most 1. x must lie
// inside its cones, as the limits measure the distance to the boundary from there.
int SOConeMaxSteplength(ZV_context *zc, const double *x, const double *dx, double *alpha) {
  *alpha = 1.0;
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return 0;
  const double tau = zc->barrierState->fracToBoundary;
  Scratch<double> u(zc, cd->coneDim), r(zc, cd->coneDim);
  SOConeSqrt(zc, x, u.get(), 1);
  coneParallelLoop(*cd, [&](int32_t i) { blockQuadratic(zc, coneBlock(*cd, i), u.get(), dx, r.get()); });
  double a = 1.0;
  for (int32_t i = 0; i < cd->numCones; ++i) {
    const ConeBlock b = coneBlock(*cd, i);
    // Keeps the leading entry at or above (1 - tau) of its value: x0 = 2, dx0 = -4 and tau = 0.9
    // give 0.45.
    if (dx[b.start] < 0.0) a = std::min(a, -tau * x[b.start] / dx[b.start]);
    // r is the direction seen from the cone's identity (1, 0, ..., 0), where 1 + a r0 >= a ||r1||
    // limits a to 1 / g. For r = (-1, 3, 4), g = 5 + 1 = 6, and tau = 0.9 allows 0.15.
    const double g = blasDnrm2(zc, b.size - 1, r.get() + b.start + 1, 1) - r[b.start];
    if (g > 0.0) a = std::min(a, std::min(tau / g, 1.0));
  }
  *alpha = a;
  return 0;
}

int SOConeSteplengthCenterCut(ZV_context *zc, const double *x, const double *dx, double *alphaP, const double *z,
                              const double *dz, double *alphaD) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return 0;
  Scratch<double> xt(zc, cd->coneDim), zt(zc, cd->coneDim);
  Scratch<double> detX(zc, cd->numCones), detZ(zc, cd->numCones);
  // The floor shrinks as the shorter step nears 1, and at a full step it is 0, so nothing is cut.
  // With mu = 0.1 and a shorter step of 0.5 it is 0.0005.
  const double floor = kCenterCutFactor * zc->barrierState->mu * (1.0 - std::min(*alphaP, *alphaD));
  double theta = 1.0;
  for (int pass = 0; pass < kCenterCutPasses; ++pass) {
    trialDeterminants(zc, *cd, x, dx, theta * *alphaP, xt.get(), detX.get());
    trialDeterminants(zc, *cd, z, dz, theta * *alphaD, zt.get(), detZ.get());
    bool central = true;
    for (int32_t i = 0; i < cd->numCones && central; ++i) {
      // A product whose square root is not a number passes.
      central = !(std::sqrt(detX[i] * detZ[i]) < floor);
    }
    if (central) break;
    // Both steps share theta, so their ratio is kept. Two failed passes leave a quarter of each,
    // taken without a further test.
    theta *= 0.5;
  }
  *alphaP *= theta;
  *alphaD *= theta;
  return 0;
}

void SOConeSetInfeasibleToZero(ZV_context *zc, double *y) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  Scratch<double> det(zc, cd->numCones);
  SOConeDet(zc, y, det.get());
  for (int32_t i = 0; i < cd->numCones; ++i) {
    double &y0 = y[cd->coneStart[i]];
    // y0 * y0 - det is the squared norm of the other entries, so the block lands on the cone
    // boundary: (1, 3, 4) has determinant -24 and y0 becomes 5.
    if (y0 < 0.0 || det[i] < 0.0) y0 = std::sqrt(y0 * y0 - det[i]);
  }
}

void SOConeShiftByMargin(ZV_context *zc, double *y, double margin) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  Scratch<double> det(zc, cd->numCones);
  SOConeDet(zc, y, det.get());
  const double m2 = margin * margin;
  for (int32_t i = 0; i < cd->numCones; ++i) {
    double &y0 = y[cd->coneStart[i]];
    // Raises the determinant to exactly margin squared: (5, 3, 4) with margin 2 gets y0 = sqrt(4 -
    // 0 + 25), and 29 - 25 = 4.
    if (m2 > det[i]) y0 = std::sqrt(m2 - det[i] + y0 * y0);
  }
}

void updateSOConeCompErr(ZV_context *zc, const double *multipliers, double *error) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  const BarrierState *bs = zc->barrierState;
  // The cone multipliers follow those of the equality and inequality rows.
  const double *z = multipliers + bs->numEqRows + bs->numIneqRows;
  Scratch<double> r(zc, cd->coneDim);
  SOConeProduct(zc, cd->coneS, z, r.get());
  double largest = *error;
  // The leading entry of a block's product is the inner product of slack and multiplier. The
  // maximum starts from the incoming *error, so the caller must set it beforehand.
  for (int32_t i = 0; i < cd->numCones; ++i) largest = std::max(largest, std::fabs(r[cd->coneStart[i]]));
  *error = largest;
}
