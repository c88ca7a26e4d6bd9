// States 11, 17 and 9 of the barrier iteration: the direct step (non-finite
// entries zeroed; a failed step falls back to the watchdog point, the
// cone stop or the CG step), the norms before the search and the line
// search with its retry and watchdog restore.
#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_quasi_newton.h"
#include "interior/state/barrier_slacks.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "interior/state/nonfinite.h"
#include "interior/linesearch/watchdog_restore.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

bool convexInitialPhase(const ZV_context *zc) {
  return zc->barrierState->initialPointPhase != 0 && zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX;
}

void checkStepDefined(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  const bool debug = zc->options.debug == ZV_DEBUG_PROBLEM;
  const int32_t primal = zeroNonFinite(bs->stepDir, bs->numPrimal);
  if (primal > 0) {
    bs->directStepOk = 0;
    if (bs->initialPointPhase != 0) zc->resolvedBarInitpt = ZV_BAR_INITPT_NEARBND;
    if (debug) logMessage(zc, "WARNING: primal step undefined (%d components)\n", primal);
  }
  const int32_t dual = zeroNonFinite(bs->dualStep, bs->numDual);
  if (dual > 0 && debug) logMessage(zc, "WARNING: dual step undefined (%d components)\n", dual);
}

// Back to the point saved before the watchdog step, which is also the
// trial until the search builds one of its own.
void restoreAndSearchAgain(BarrierRun &run) {
  BarrierState *bs = run.bs;
  restoreWatchdogPoint(run.zc);
  bs->directStepOk = 1;
  bs->watchdogState = 0;
  bs->watchdogRestored = 1;
  std::copy(bs->x, bs->x + bs->numPrimal, bs->xTrial);
  std::copy(bs->conResid, bs->conResid + bs->numDual, bs->conResidTrial);
  std::copy(bs->lambda, bs->lambda + bs->numDual, bs->lambdaLS);
  bs->fBarTrial = bs->fBar;
  bs->stepState = BAR_STATE_LINE_SEARCH;
}

// A search from the restored point that ended before building a trial
// leaves the restored point as the trial: its values are made current, so
// that nothing of the failed search before it is taken.
bool takeRestoredPoint(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  if (!std::equal(bs->x, bs->x + bs->numPrimal, bs->xTrial)) return true;
  std::copy(bs->lambda, bs->lambda + bs->numDual, bs->lambdaLS);
  return formfc(zc, bs->xTrial, &bs->fBarTrial, bs->conResidTrial) == 0;
}

}  // namespace

StateOutcome directStepState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  run.routines.directStep(zc, bs->directRetry);
  if (bs->directStepOk == 0 && bs->directRetryRequest > 0) {
    bs->directRetry = 1;
    run.routines.directStep(zc, bs->directRetry);
  }
  if (bs->directStepOk != 0 || convexInitialPhase(zc)) checkStepDefined(run);
  if (convexInitialPhase(zc)) {
    bs->stepState = BAR_STATE_SLACK_SHIFT;
  } else if (bs->directStepOk != 0) {
    bs->stepState = BAR_STATE_DIRECT_NORMS;
  } else if (bs->watchdogState == 2) {
    restoreAndSearchAgain(run);
  } else if (bs->cones.numCones > 0) {
    stepImpossibleOnCones(run, bs->cones.isSocp == 0);
    return STATE_FINISH;
  } else {
    bs->stepState = BAR_STATE_CG_NORMAL;
  }
  return STATE_CONTINUE;
}

StateOutcome directNormsState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  bs->stepScale = 1.0;
  bs->lsCuts = 0;
  bs->descentOk = 1;
  bs->socTried = bs->socWanted = 0;
  bs->stepDirNorm = norm2(zc, bs->numPrimal, bs->stepDir);
  if (bs->quasiNewtonCopies != 0 && bs->prevStepResult == BAR_STEP_ACCEPTED) keepDerivativesForQuasiNewton(zc);
  if (run.routines.hessVecProduct(zc, bs->x, bs->lambda, bs->stepDir, bs->hessProduct) != 0) return STATE_FINISH;
  bs->stepState = BAR_STATE_LINE_SEARCH;
  return STATE_CONTINUE;
}

StateOutcome lineSearchState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  bs->stepState = BAR_STATE_LINE_SEARCH;
  if (run.routines.lineSearch(zc) < 0) return STATE_FINISH;
  if (bs->stepState == BAR_STATE_BOOKKEEPING) return STATE_CONTINUE;  // accepted
  const bool conesNeedRetry = zc->numConesIdentified > 0 && zc->options.bar_conic_enable == ZV_BAR_CONIC_ENABLE_SOC;
  if (bs->directStepOk != 0 && (bs->descentOk == 0 || conesNeedRetry) && bs->directRetryRequest >= 1) {
    bs->directRetry = 1;
    bs->stepState = BAR_STATE_DIRECT_STEP;
  } else if (bs->watchdogState != 0) {
    restoreAndSearchAgain(run);
  } else {
    // The search on a restored watchdog point is taken whatever it found.
    if (bs->watchdogRestored != 0 && !takeRestoredPoint(run)) return STATE_FINISH;
    bs->stepState = BAR_STATE_BOOKKEEPING;
    bs->stepResult = bs->watchdogRestored != 0 ? BAR_STEP_ACCEPTED : BAR_STEP_REJECTED;
  }
  return STATE_CONTINUE;
}
