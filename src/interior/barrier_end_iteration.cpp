// State 18 of the barrier iteration: the new-point handling and the
// iteration hook, the restart decision, then the barrier-parameter update
// or the next step; the run finishes when it is done, failed, restarts or
// switches back. Also the start of a new step and the stop on cones.
#include <algorithm>
#include <cmath>

#include "interior/barrier_init.h"
#include "interior/barrier_parameter/barrier_mu_update.h"
#include "interior/barrier_new_point.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/feasibility/barrier_restart.h"
#include "interior/cones/cone_restart_point.h"
#include "interior/feasibility/feas_switch.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "interior/barrier_subproblem.h"
#include "interior/barrier_parameter/mu_rules.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr double kProxWeightCap = 0.01;
constexpr int kStopFeasible = -102;
constexpr int kStopInfeasible = -202;

// Wanted only from the first iteration on, after an accepted step or a mu reset, and not while
// newptDone is still set.
bool newPointWanted(const BarrierRun &run) {
  const ZV_context *zc = run.zc;
  const BarrierState *bs = run.bs;
  const bool wanted = zc->options.newpoint != ZV_NEWPOINT_NONE || zc->newptCallback != nullptr;
  const int32_t prev = bs->prevStepResult;
  return wanted && zc->nIters > 0 && bs->newptDone == 0 && (prev == BAR_STEP_ACCEPTED || prev == BAR_STEP_MU_RESET);
}

// The line of the last iteration when the iter_10 log did not print it and
// no crossover or further barrier run follows.
void printFinalLogLine(BarrierRun &run) {
  ZV_context *zc = run.zc;
  const BarrierState *bs = run.bs;
  if (zc->solveState != SOLVE_STATE_DONE || zc->options.outlev != kOutlevIter10) return;
  if (zc->nIters < 1 || zc->nIters % kLogEvery == 0 || zc->options.bar_maxcrossit >= 1 || bs->restartCode != 0 ||
      bs->switchBackRequest != 0) {
    return;
  }
  printBarrierLogLine(zc, bs->loggedStepNorm, bs->lastCgCount);
}

// Unless the run is already done, updates mu first, because the proximal weight and the barrier
// objective are computed from it, and then opens the next subproblem.
StateOutcome updateMu(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  if (zc->solveState != SOLVE_STATE_DONE) {
    ComplementaritySummary comp{0.0, 0.0};
    int32_t count = 0;
    complementarityMeasure(zc, bs->x, bs->lambda, &comp.minProduct, &comp.avgProduct, &count);
    barrierUpdateMu(zc, comp);
    if (zc->options.bar_switchobj != ZV_BAR_SWITCHOBJ_NONE && bs->switchMode != 0 &&
        bs->restartKind == RESTART_SWITCHED_PROBLEM) {
      // The cap takes effect above mu = 1e-4. With pre_n = 100, mu = 0.01 has the root 0.1, capped
      // to 0.01, and gives 1e-4; mu = 1e-6 has the root 0.001 and gives 1e-5.
      bs->proxWeight = bs->proxActive != 0 ? std::min(std::sqrt(bs->mu), kProxWeightCap) / zc->pre_n : 0.0;
    }
    updatefg(zc, bs->measures.objValue, bs->mu, bs->x);
    beginBarrierSubproblem(zc);
    if (bs->refineCount > 0 && zc->options.outlev > 1) logMessage(zc, "Attempting refinement of barrier solution...\n");
    // Under the monotone rule the test runs again at the new mu without a step.
    if (zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE && bs->stepResult != BAR_STEP_MU_RESET &&
        bs->refineCount == 0) {
      bs->stepState = BAR_STATE_TERMINATION;
      return STATE_CONTINUE;
    }
  }
  return beginNewStep(run);
}

}  // namespace

// Either requests one restart without the cones or ends the run with -102 or -202, depending on
// feasibility. It sets no stepState, so the caller has to return STATE_FINISH after it.
void stepImpossibleOnCones(BarrierRun &run, bool restartAllowed) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  // Both counters must still be zero, so a run that has already restarted stops here instead of
  // restarting again.
  if (restartAllowed && bs->restart.numRestartCones < 1 && bs->restartCount < 1) {
    logMessage(zc, "WARNING: CG invoked when conic_enable=yes.\n         Restarting (without cone identification).\n");
    bs->restartCode = 1;
    requestBarrierRestart(zc, RESTART_CONE_REBUILD);
    pickSOConeConsForRestart(zc);
    return;
  }
  zc->returnCode = bs->isFeasible != 0 ? kStopFeasible : kStopInfeasible;
  zc->solveState = SOLVE_STATE_DONE;
}

// Clears the per-step flags and picks the CG or the direct step. Only the direct path evaluates
// the Hessian, and only when the previous step was accepted.
StateOutcome beginNewStep(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  bs->iterCgIters = 0;
  bs->restartCode = 0;
  bs->dualStepOk = bs->cgSingleStep = bs->normalStepSkipped = bs->cgStatus = 0;
  if (!directAlgorithm(zc)) {
    bs->stepState = BAR_STATE_CG_NORMAL;
    return STATE_CONTINUE;
  }
  bs->stepState = BAR_STATE_DIRECT_STEP;
  if (bs->prevStepResult == BAR_STEP_ACCEPTED) {
    const bool noF = bs->switchMode != 0 && zc->options.hessian_no_f == ZV_HESSIAN_NO_F_ALLOW;
    const int type = noF ? EVALH_NO_F : EVALH;
    // Stored before the evaluation because negateHEval recognises a pending Hessian request by
    // this value of solveState.
    zc->solveState = type;
    if (run.routines.evalHessian(zc, type, bs->x, bs->lambda, bs->slackDiag) != 0) return STATE_FINISH;
  }
  return STATE_CONTINUE;
}

// The order of the tests is the priority: restart, switch back, restored point, rejected step, mu
// update, plain new step. The first that applies decides, so a rejected step never reaches the mu
// update.
StateOutcome endIterationState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  if (newPointWanted(run)) {
    bs->newptDone = 1;
    zc->solveState = SOLVE_STATE_NEWPOINT;
    barrierNewPoint(zc);
  }
  if (zc->iterationHook != nullptr) zc->iterationHook(zc, zc->app_x, zc->app_l, zc->iterationHookUserParams);
  bs->restartCode = 0;
  int r = 0;
  if (zc->terminationFlag == 0) {
    r = run.routines.restart(zc);
    // Tested again because the restart routine can itself end the run or fail; its result then no
    // longer counts as a restart and control falls to the end of the function.
    if (zc->terminationFlag == 0 && zc->returnCode >= 0) {
      if (r != 0) {
        bs->restartCode = r;
        bs->restartPending = 1;
        zc->restartRequested = 1;
        // barrierRestart has counted this restart already.
        if (bs->restartKind == RESTART_CONE_REBUILD) saveConeRestartPoint(zc);
        return STATE_FINISH;
      }
      if (bs->switchBackRequest != 0) {
        switchBackFromFeasProblem(zc);
        return STATE_FINISH;
      }
      if (bs->pointRestored != 0) {
        // Taken once: the next pass through here decides afresh.
        bs->pointRestored = 0;
        bs->stepState = BAR_STATE_FACTOR_AUG;
        return STATE_CONTINUE;
      }
      if (bs->stepResult == BAR_STEP_REJECTED) {
        // Without cones a rejected direct step is followed by the CG step; with cones that is no
        // option, so the run restarts or stops.
        if (bs->cones.numCones == 0) {
          bs->stepState = BAR_STATE_CG_NORMAL;
          return STATE_CONTINUE;
        }
        stepImpossibleOnCones(run, true);
        return STATE_FINISH;
      }
      if (bs->muUpdateAllowed != 0) return updateMu(run);
      return beginNewStep(run);
    }
  }
  // Set together with solveState before the final log line, since printFinalLogLine reads both and
  // prints nothing when restartCode is not 0.
  bs->restartCode = r;
  zc->solveState = SOLVE_STATE_DONE;
  printFinalLogLine(run);
  return STATE_FINISH;
}
