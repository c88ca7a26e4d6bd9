// The driver of the active-set (SLQP) method on the presolved, scaled
// problem: set-up and the start-point test, then iterations of step
// construction, trial phase, trust-region update, termination test, logs,
// new-point hooks, restarts and penalty update until the test, a limit or a
// failure ends the run. In the SQP variant a finally rejected SQP trial
// starts the iteration again as an SLQP one, without its end. In MISQP mode
// the points are rounded, the best integer point is the incumbent the run
// restarts from and ends at, and the MISQP log replaces the iteration log.
#include "activeset/active_set_solve.h"

#include <algorithm>
#include <cmath>

#include "activeset/active_set_init.h"
#include "activeset/active_set_loop.h"
#include "activeset/active_set_loop_helpers.h"
#include "activeset/active_set_termination.h"
#include "activeset/crossover/crossover_start.h"
#include "activeset/final_multipliers.h"
#include "activeset/lp/lp_step.h"
#include "activeset/trust_region.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_noise.h"
#include "output/active_set_debug_files.h"
#include "output/iter_log.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/optimality.h"
#include "zorvan_params.h"

namespace {

constexpr int kLogEvery = 10;
constexpr double kLogTol = 1e-15;
constexpr double kRestartFeasError = 1e-4;
constexpr double kRestartHeuristicFeas = 0.1;
constexpr double kRestartReduction = 1e-5;
constexpr double kRestartLpRadius = 1e-5;

bool debugFilesOn(const ZV_context *zc) {
  return zc->options.debug == ZV_DEBUG_PROBLEM && zc->options.outlev > 0;
}

void logLine(ZV_context *zc, ActiveSetState &as) {
  const int outlev = zc->options.outlev;
  const IterLogCounters counters{static_cast<uint32_t>(as.iterationCount), static_cast<uint32_t>(zc->nFCEvals)};
  printIterLogLine(zc, outlev, counters, static_cast<uint32_t>(as.loop.cgItersThisIter), ITER_LOG_ACCEPTED,
                   as.fCurrent, as.feasError, as.optError, as.stepNorm);
  as.loop.lastLoggedIter = as.iterationCount;
}

bool multipleOfTen(int32_t iteration) {
  const double q = static_cast<double>(iteration) / kLogEvery;
  return std::fabs(q - std::round(q)) <= kLogTol * std::max(1.0, q);
}

// Start-point bookkeeping of the loop and the start-point test (after the
// set-up); true when the run goes on.
bool startRun(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  double *lambdaEnd = zc->pre_l + zc->pre_m + zc->pre_n;
  double *arrays[4] = {L.estimate, L.rowEstimate, L.lpDualEstimate, L.cAccepted};
  L = ActiveSetLoop{};
  L.estimate = arrays[0];
  L.rowEstimate = arrays[1];
  L.lpDualEstimate = arrays[2];
  L.cAccepted = arrays[3];
  L.gradNormStart = as.gradNormInf;
  std::copy(zc->pre_c, zc->pre_c + zc->pre_m, L.cAccepted);
  std::copy(zc->pre_l, lambdaEnd, L.estimate);
  zc->penaltyParam = as.penaltyAtStart = zc->penaltyParam > 0.0 ? zc->penaltyParam : zc->options.initpenalty;
  as.iterationCount = 0;
  as.crossoverIters = 0;
  zc->itersSinceRestart = 0;
  as.maxMultiplier = 0.0;
  if (zc->options.outlev > 1 && zc->crossoverMode == 0 && as.misqpMode == 0) {
    printIterLogHeader(zc, zc->options.outlev, 0, as.fCurrent, as.feasError);
  }
  if (debugFilesOn(zc)) {
    printActiveSetDebugHeaders(zc, as.debugFiles, 0, as.fCurrent, as.feasError, zc->penaltyParam);
  }
  if (zc->crossoverMode != 0) return startCrossoverRun(zc);
  projectMultiplierSigns(zc, zc->pre_m, zc->conType, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->pre_c, zc->pre_n,
                         zc->pre_xBoundKind, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->pre_x, zc->pre_l);
  runActiveSetTermination(zc, 1);
  // The start point is kept as the accepted iterates are, with the errors
  // just measured: a run that ends at its first trial returns them.
  saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, as.feasError, as.optError,
              unscaleObjective(zc, as.fCurrent));
  if (L.kktSatisfied != 0) {
    if (zc->pre_isLinear == 0) {
      logMessage(zc, "\nWARNING: The initial point is a stationary point and only the first order\n");
      logMessage(zc, "         optimality conditions have been verified.\n");
    }
    L.multiplierSource = 1;
    zc->solveState = SOLVE_STATE_DONE;
    return false;
  }
  return zc->solveState != SOLVE_STATE_DONE;
}

// Step 13: the restart after an infeasible end of a nonconvex problem.
bool infeasibilityRestart(ZV_context *zc, ActiveSetState &as) {
  if (zc->crossoverMode != 0 || zc->restartCount >= zc->resolvedRestarts) return false;
  as.restarted = 0;
  const int rc = zc->returnCode;
  const bool infeasible = rc == -200 || rc == -201 || rc == -202;
  if (!infeasible || as.feasError <= kRestartFeasError || zc->pre_nNonlinEq + zc->pre_nNonlinIneq == 0 ||
      zc->convexFlag == 1) {
    return false;
  }
  zc->returnCode = 0;
  as.loop.kktSatisfied = 0;
  zc->solveState = 1;
  activeSetRestart(zc);
  zc->solveState = SOLVE_STATE_REENTER;
  return true;
}

// Step 17: the restart heuristics after an accepted step.
void restartHeuristics(ZV_context *zc, ActiveSetState &as) {
  if (zc->crossoverMode != 0 || as.misqpMode != 0 || as.stepAccepted == 0 ||
      zc->restartCount >= zc->resolvedRestarts) {
    return;
  }
  const bool stuck = as.currentFeasible == 0 && as.lpStepLinFeasible == 0 && as.feasError > kRestartHeuristicFeas &&
                     zc->pre_nNonlinEq + zc->pre_nNonlinIneq > 0 &&
                     (as.lpInfeasReduction < kRestartReduction * (as.infeasAtLp + 1.0) || as.lpRadius < kRestartLpRadius);
  const int32_t every = zc->options.restarts_maxit;
  if (stuck || (every > 0 && zc->itersSinceRestart >= every)) activeSetRestart(zc);
}

// Steps 10 to 12: logs, saved and best iterates, the new-point hooks. True
// when the host asked to stop.
bool reportIteration(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  const int outlev = zc->options.outlev;
  const bool accepted = as.stepAccepted != 0;
  const bool misqp = as.misqpMode != 0;
  if (!misqp && accepted && ((outlev == 2 && multipleOfTen(as.iterationCount)) || outlev >= 3)) logLine(zc, as);
  if (misqp) misqpIterationEnd(zc, as);
  if (debugFilesOn(zc)) writeActiveSetDebugLine(zc, as.debugFiles);
  L.cgItersThisIter = 0;
  if (accepted) L.cgItersSinceAccept = 0;
  if (accepted && !misqp) {
    const double appObj = unscaleObjective(zc, as.fCurrent);
    if (zc->crossoverMode == 0) {
      saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, as.feasError, as.optError,
                  appObj);
    }
    const bool feasible = as.currentFeasible != 0;
    const bool maximise = zc->objGoal == 1;
    bool better;
    if (!feasible) {
      better = zc->bestFeasFound == 0 && as.feasError < zc->bestFeasFeasError;
    } else {
      better = zc->bestFeasFound == 0 || (maximise ? appObj > zc->bestFeasObj : appObj < zc->bestFeasObj);
    }
    if (better) {
      recordBestIterate(zc, feasible ? 1 : 0, zc->app_x, zc->app_l, zc->app_c, as.feasError, as.optError, appObj);
    }
  }
  bool stop = false;
  if (accepted && (zc->options.newpoint != 0 || zc->newptCallback != nullptr)) {
    const int32_t saved = zc->solveState;
    zc->solveState = SOLVE_STATE_NEWPOINT;
    stop = activeSetNewPoint(zc) == 1;
    zc->solveState = stop ? SOLVE_STATE_DONE : saved;
  }
  if (!stop && zc->iterationHook != nullptr) {
    unscaleSolution(zc, zc->presolveData);
    zc->iterationHook(zc, zc->app_x, zc->app_l, zc->iterationHookUserParams);
    setupScaling(zc, getAlgEvalArrays(zc));
  }
  return stop;
}

void finishRun(ZV_context *zc, ActiveSetState &as, bool copyIterate) {
  if (copyIterate && as.crossoverFailed == 0) {
    copyAcceptedIterate(zc, as);
    // A run that ends at a trial (its evaluation failed, or a limit came
    // first) returns the accepted point with the values saved with it.
    if (as.loop.valuesAtTrial != 0 && zc->crossoverMode == 0 && as.misqpMode == 0) {
      restoreSavedValues(zc);
      // A passed optimality test measured the multipliers returned, which
      // are newer than those saved with the point.
      if (as.loop.kktSatisfied != 0) zc->absOptError = as.optError;
    }
  }
  // The failing step that ended a crossover after its exit keeps the exit's code.
  if (copyIterate && as.crossoverFailed != 0) zc->returnCode = as.crossoverExitCode;
  zc->nIters = as.iterationCount;
  if (as.iterationCount > 0 && zc->options.outlev == 2 && as.loop.lastLoggedIter != as.iterationCount &&
      as.misqpMode == 0) {
    logLine(zc, as);
  }
  // A crossover the set-up ended has said so.
  if (copyIterate && as.crossoverFailed != 0 && zc->options.outlev > 1) {
    const int32_t maxcross = zc->options.bar_maxcrossit;
    if (as.crossoverIters < maxcross) {
      logMessage(zc, "Crossover mode unable to improve solution.\n");
    } else {
      logMessage(zc, "Crossover mode unable to improve solution within %d iteration%s", maxcross,
                 maxcross > 1 ? "s.\n" : ".\n");
    }
  }
  finishActiveSetDebugFiles(zc);
  misqpRestoreIncumbent(zc);
}

// One iteration after its trial phase (steps 7 to 18). True when the run ends.
bool endIteration(ZV_context *zc, ActiveSetState &as) {
  ActiveSetLoop &L = as.loop;
  TrustRegionStep ts;
  ts.accepted = as.stepAccepted;
  ts.lpSkipped = as.skipLp;
  ts.ratio = L.ratio;
  ts.stepNorm = as.stepNorm;
  ts.stepNormInf = as.stepNormInf;
  ts.cauchyStepNorm = as.cauchyStepNorm;
  ts.cauchyAlpha = as.cauchyAlpha;
  ts.maxIntegerStep = as.maxIntegerStep;
  as.prevIntegerRadius = as.integerRadius;
  updateTrustRegion(zc, ts, &as.lpRadius, &as.trustRadius, &as.integerRadius);
  if (as.stepAccepted != 0) {
    as.iterationCount += 1;
    L.acceptedCount += 1;
    zc->itersSinceRestart += 1;
    if (zc->crossoverMode != 0) as.crossoverIters += 1;
    as.misqpRestarted = 0;
  }
  L.trialCount += 1;
  zc->nIters = as.iterationCount;
  zc->nMinorIters += 1;
  std::copy(L.estimate, L.estimate + zc->pre_m + zc->pre_n, zc->pre_l);
  computeFinalMultipliers(zc);
  if (reportIteration(zc, as)) {
    finishRun(zc, as, true);
    return true;
  }
  if (as.misqpMode == 0 && infeasibilityRestart(zc, as)) return false;
  if (zc->solveState == SOLVE_STATE_DONE) {
    finishRun(zc, as, true);
    return true;
  }
  if (as.misqpMode != 0 && misqpRestartFromIncumbent(zc, as)) {
    L.restartTrialPending = 1;
    return false;
  }
  if (updatePenaltyParameter(zc, as.currentFeasible) != 0) {
    as.trustRadius = 1.0;
    as.lpRadius = as.lpRadiusFactor / std::sqrt(static_cast<double>(std::max(zc->pre_n, 1)));
    as.penaltyRaiseFlag = 0;
  }
  restartHeuristics(zc, as);
  updateRadiusAfterFullSteps(zc);
  return false;
}

}  // namespace

void activeSetRun(ZV_context *zc, int) {
  startFDErrorRun(zc);
  if (activeSetInit(zc) == 0) {
    finishActiveSetDebugFiles(zc);
    return;
  }
  ActiveSetState &as = *zc->activeSetState;
  if (!startRun(zc, as)) {
    finishRun(zc, as, false);
    return;
  }
  if (as.misqpMode != 0 && !misqpStartRun(zc, as)) {
    finishRun(zc, as, true);
    return;
  }
  for (;;) {
    zc->solveState = SOLVE_STATE_REENTER;
    // A restart from the MISQP incumbent tries that point without a new step.
    const bool built = as.loop.restartTrialPending != 0 || buildActiveSetStep(zc, as) == AS_STEP_READY;
    as.loop.restartTrialPending = 0;
    if (!built || runActiveSetTrial(zc, as) != AS_STEP_READY) {
      finishRun(zc, as, true);
      return;
    }
    if (as.sqp.repeatIteration != 0) {
      as.sqp.repeatIteration = 0;
      continue;
    }
    if (endIteration(zc, as)) return;
  }
}
