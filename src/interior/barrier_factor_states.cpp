// States 1 and 2 of the barrier iteration: the AUG factorisation and the
// least-squares multipliers with the guard against huge multipliers. A
// failed factorisation goes to the termination test with stepResult 3.
#include <algorithm>

#include "interior/cones/cone_restart_point.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "interior/cones/cone_kernels.h"
#include "interior/barrier_init.h"

namespace {

constexpr double kMultiplierRestart = 1.0;

void forceRegularisation(BarrierState *bs) {
  bs->regularize_aug = std::max(bs->regularize_aug, kForcedRegularisation);
  bs->regularize_kkt = std::max(bs->regularize_kkt, kForcedRegularisation);
}

bool hugeMultipliers(BarrierRun &run) {
  const BarrierState *bs = run.bs;
  return hugeMultiplierNorm(bs, norm2(run.zc, bs->numDual, bs->lambda), directAlgorithm(run.zc));
}

}  // namespace

StateOutcome factorAugState(BarrierRun &run) {
  BarrierState *bs = run.bs;
  const LinsysFactorStatus status = run.routines.factorAug(run.zc);
  // Factors reported as failed are never used, whatever the return code says.
  if (run.zc->returnCode < 0 || status == LINSYS_FACTOR_FAILED) {
    bs->stepState = BAR_STATE_TERMINATION;
    bs->stepResult = BAR_STEP_ERROR;
    return STATE_CONTINUE;
  }
  bs->augFactored = 1;
  bs->stepState = BAR_STATE_MULTIPLIERS;
  return STATE_CONTINUE;
}

StateOutcome multiplierState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  if (bs->numDual > 0) {
    run.routines.lsMultipliers(zc);
    std::copy(bs->lambdaLS, bs->lambdaLS + bs->numDual, bs->lambda);
    if (bs->cones.numCones > 0) {
      // The cone duals restart at z = s^-1 and the scaling point follows.
      SOConeInv(zc, bs->cones.coneS, bs->cones.coneZ);
      SOConeScalingPoint(zc);
    }
    if (bs->restartKind == RESTART_CONE_REBUILD) restoreRestartConeDuals(zc);
    const bool regularisationLeft = bs->regDeltaAug <= 0.0 && bs->regularize_aug < kForcedRegularisation;
    if ((regularisationLeft || zc->nIters == 0) && hugeMultipliers(run)) {
      forceRegularisation(bs);
      if (regularisationLeft) {
        bs->stepState = BAR_STATE_FACTOR_AUG;
        return STATE_CONTINUE;
      }
      if (zc->nIters == 0) std::fill(bs->lambda, bs->lambda + bs->numDual, kMultiplierRestart);
    }
  }
  if (zc->returnCode < 0) bs->stepResult = BAR_STEP_ERROR;
  bs->stepState = BAR_STATE_TERMINATION;
  return STATE_CONTINUE;
}
