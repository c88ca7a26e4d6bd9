// State 3 of the barrier iteration: the termination test, the stationary
// start warning, the start of the refinement, the updates after a step and
// the iteration log line; then the end of the iteration (state 18).
#include <algorithm>

#include "context/alloc.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/feasibility/feas_switch.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "interior/feasibility/comp_penalty.h"
#include "interior/feasibility/constraint_penalty.h"
#include "output/barrier_debug_files.h"
#include "output/iter_log.h"
#include "output/message.h"
#include "solve/iterates.h"
#include "zorvan.h"

namespace {

// Closes an iteration by running five steps in a fixed order on the shared BarrierState and
// ZV_context. The termination routine comes first, and the steps after it read terminationFlag to
// decide whether they apply. A refinement start clears that flag again, so the same pass then goes
// on as if no solution had been found. The log line comes last, and the state machine is always
// sent on to the end of the iteration.
constexpr double kRefineKktLow = 1e-14;
constexpr double kRefineKktHigh = 1e-4;

void warnStationaryStart(BarrierRun &run) {
  ZV_context *zc = run.zc;
  // Only a run that stops before its first iteration gets the warning, and a problem marked linear
  // is exempt.
  if (zc->nIters != 0 || zc->terminationFlag == 0 || zc->pre_isLinear != 0) return;
  logMessage(zc, "\nWARNING: The initial point is a stationary point and only the first order\n");
  logMessage(zc, "         optimality conditions have been verified.\n");
}

// A solution found by a direct step with a moderate KKT error is refined
// once, under the monotone rule, from a saved copy of the iterate.
void startRefinement(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  // The larger of the two errors must lie strictly between the limits: errors of 1e-9 and 1e-7
  // give 1e-7 and qualify, while exactly 1e-4 does not. The nonzero refineCount turns later calls
  // away.
  const double kktError = std::max(bs->feasErr, bs->optErr);
  if (zc->terminationFlag == 0 || bs->refineCount != 0 || bs->numSlacks + bs->cones.coneDim <= 0 ||
      kktError <= kRefineKktLow || kktError >= kRefineKktHigh || bs->lastStepType != BAR_STEP_KIND_DIRECT ||
      zc->options.bar_refinement != ZV_BAR_REFINEMENT_YES) {
    return;
  }
  saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError,
              zc->absOptError, zc->app_f);
  // The copy is one block: n primal values, then the pre_m + pre_n multipliers. The sum is formed
  // in 64 bits so that it cannot overflow int32_t.
  const int64_t n = zc->pre_n, nl = int64_t(zc->pre_m) + zc->pre_n;
  allocDoubles(zc, &bs->refineStart, static_cast<uint64_t>(n + nl));
  std::copy(bs->x, bs->x + n, bs->refineStart);
  std::copy(bs->preLambda, bs->preLambda + nl, bs->refineStart + n);
  ++bs->refineCount;
  // Clearing the flag withdraws the stop, which also lets updatesAfterStep run in this same pass.
  zc->terminationFlag = 0;
  bs->muUpdateAllowed = 1;
  zc->resolvedBarMurule = ZV_BAR_MURULE_MONOTONE;
}

void updatesAfterStep(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  const int32_t R = bs->stepResult;
  // A pending penalty request counts as a step here, even when the step result itself is neither
  // accepted nor a reset of mu.
  const bool stepTaken = R == BAR_STEP_ACCEPTED || R == BAR_STEP_MU_RESET || bs->penaltyUpdateRequest != 0;
  if (zc->terminationFlag != 0 || zc->returnCode < 0 || bs->watchdogState != 0 || !stepTaken) return;
  if (zc->pre_ncc > 0 && bs->switchMode == 0) raiseCompConsPenalty(zc, bs->x);
  if (bs->penaltyActive != 0 && R != BAR_STEP_MU_RESET) {
    updateConsPenalty(zc, bs->x, &bs->penaltyWeight, &bs->penaltyScale);
  }
  if (zc->pre_ncc > 0) syncCompConsCoupling(zc);
  // Comes after the penalty calls above, so that it runs once they have made their changes for
  // this iterate.
  updatefg(zc, bs->measures.objValue, bs->mu, bs->x);
  if (bs->switchEnabled != 0 && bs->switchMode != 0 && R == BAR_STEP_ACCEPTED) {
    // The test can only raise the request, it does not withdraw one; the residual is updated
    // whatever the test says.
    if (testSwitchBack(zc)) bs->switchBackRequest = 1;
    updateSwitchResid(zc, bs->conResid, bs->x);
  }
}

void logIteration(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  const int outlev = zc->options.outlev;
  // Above the kOutlevIter10 level each iteration is due; at that level only iteration numbers
  // divisible by kLogEvery are.
  const bool due = outlev > kOutlevIter10 || (outlev == kOutlevIter10 && zc->nIters % kLogEvery == 0);
  if (due && bs->runIterCount > 0 && bs->logLinePending != 0) {
    printBarrierLogLine(zc, bs->stepNorm, bs->iterCgIters);
    if (zc->options.debug == ZV_DEBUG_PROBLEM) writeBarrierDebugLine(zc, zc->barrierDebugFiles);
  }
  // Both flags are cleared even when nothing was printed, so a skipped line is not made up for
  // later.
  bs->directRetryPrev = 0;
  bs->logLinePending = 0;
}

}  // namespace

void printBarrierLogLine(ZV_context *zc, double stepNorm, int32_t cgCount) {
  const BarrierState *bs = zc->barrierState;
  const IterLogCounters counters{static_cast<uint32_t>(zc->nIters), static_cast<uint32_t>(zc->nFCEvals)};
  // The count is raised to 0 before the cast, since -1 would turn into 4294967295 as an unsigned
  // number.
  printIterLogLine(zc, zc->options.outlev, counters, static_cast<uint32_t>(std::max(cgCount, 0)), bs->stepResult,
                   bs->measures.objValue, bs->feasErr, bs->optErr, stepNorm);
}

StateOutcome terminationState(BarrierRun &run) {
  run.routines.checkTermination(run.zc);
  // Must precede startRefinement, which may reset the flag this warning depends on.
  warnStationaryStart(run);
  startRefinement(run);
  updatesAfterStep(run);
  logIteration(run);
  run.bs->stepState = BAR_STATE_END_ITERATION;
  return STATE_CONTINUE;
}
