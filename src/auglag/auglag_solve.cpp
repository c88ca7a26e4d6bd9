// Outer loop of the augmented Lagrangian method: test termination, maybe
// hand back for a restart, update the penalty and tolerances, take one
// subproblem step and evaluate at the new point. Ends with the last return
// code (-600 when the set-up refused the run) and solveState 5.
#include "auglag/auglag_solve.h"

#include <algorithm>
#include <vector>

#include "auglag/auglag_debug_files.h"
#include "auglag/auglag_pdlp_frame.h"
#include "auglag/auglag_penalty.h"
#include "auglag/auglag_point_updates.h"
#include "auglag/auglag_subproblem.h"
#include "auglag/auglag_termination.h"
#include "eval/app_evaluations.h"
#include "eval/dispatchers.h"
#include "linalg/timers.h"
#include "output/iter_log.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/iterates.h"
#include "zorvan.h"

namespace {

constexpr int kRefusedCode = -600;
constexpr int kUndefined = -502;
constexpr int kRestartKindPerturb = 7;
constexpr double kRestartFeasLimit = 1e-4;
constexpr int kDebugProblem = 1;

bool restartWanted(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  if (zc->restartCount >= zc->resolvedRestarts) return false;
  const int rc = zc->returnCode;
  const bool infeasibleEnd = (rc == -200 || rc == -201 || rc == -202) && zc->absFeasError > kRestartFeasLimit &&
                             zc->pre_nNonlinEq + zc->pre_nNonlinIneq > 0 && zc->numConesIdentified == 0;
  return infeasibleEnd || (o.restarts_maxit > 0 && zc->itersSinceRestart >= o.restarts_maxit);
}

// The dispatch loop perturbs the point and counts the restart, then calls
// the method again; the next set-up keeps the counters.
void takeRestart(ZV_context *zc, AugLagrState *al) {
  al->restartRequested = 1;
  zc->restartRequested = 1;
  zc->returnCode = 0;
  zc->terminationFlag = 0;
  zc->itersSinceRestart = 0;
  if (zc->options.outlev > 1 && zc->options.debug == kDebugProblem) {
    logMessage(zc, "Performing restart %d of %d...\n", zc->restartCount + 1, zc->resolvedRestarts);
  }
  al->sigma = 1.0;
  al->primalStep = 1.0;
  zc->restartKind = kRestartKindPerturb;
}

// The values and first derivatives at the point; false when the point is
// undefined (the host's -502 or values that are not finite).
bool evaluateAtPoint(ZV_context *zc) {
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet set = getEvalArrays(zc);
  const int rc = evalCode(ZvEvaluateFC(zc, set, zc->runControl, 0, 1, 1));
  if (rc == 0) ZvEvaluateGA(zc, set, zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1);
  return rc != kUndefined;
}

// The point and multipliers of the last measured iterate, to go back to
// when the step ends at an undefined point.
struct OuterIterate {
  std::vector<double> point, lambda;
  void keep(const ZV_context *zc, const AugLagrState *al) {
    point.assign(al->point, al->point + al->pointLen);
    lambda.assign(zc->pre_l, zc->pre_l + zc->pre_m + zc->pre_n);
  }
  // The run ends -502 with the iterate and the values saved with it.
  void restore(ZV_context *zc, AugLagrState *al) const {
    std::copy(point.begin(), point.end(), al->point);
    std::copy(point.begin(), point.begin() + zc->pre_n, zc->pre_x);
    std::copy(lambda.begin(), lambda.end(), zc->pre_l);
    restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                   zc->app_objGrad, zc->app_jac);
    zc->returnCode = kUndefined;
  }
};

bool onClone(const AugLagrState *al) {
  return al->mode == AUGLAG_MODE_BOUND_CLONE || al->mode == AUGLAG_MODE_ELASTIC_CLONE;
}

// The step's code: -600 when the clone cannot be built or its solve was
// refused, else 0.
int subproblemStep(ZV_context *zc, AugLagrState *al) {
  const bool timed = augLagrDebugOn(zc);
  int rc = 0;
  if (timed) timerStart(zc->timers, TIMER_SLOT_AL_SUBPROBLEM);
  if (al->subproblemKind == AUGLAG_SUB_PROJECTED_GRAD) {
    augLagrBoundSubproblem(zc);
  } else if (al->subproblemKind == AUGLAG_SUB_PDLP) {
    augLagrPdlpPeriod(zc, al);
  } else if (augLagrSolveSubproblem(zc) == kRefusedCode) {
    rc = kRefusedCode;
  }
  if (timed) timerAccumulate(zc->timers, TIMER_SLOT_AL_SUBPROBLEM);
  return rc;
}

void logIteration(ZV_context *zc, AugLagrState *al) {
  if (al->mode == AUGLAG_MODE_PDLP) {
    augLagrPdlpLog(zc, al, false);
  } else if (zc->options.debug == kDebugProblem) {
    augLagrWriteSummaryLine(zc, al->debugFiles);
  }
}

void finish(ZV_context *zc, AugLagrState *al, bool started) {
  zc->solveState = SOLVE_STATE_DONE;
  const int outlev = zc->options.outlev;
  if (started && outlev >= 2 && al->restartRequested == 0) {
    if (al->mode == AUGLAG_MODE_PDLP) {
      augLagrPdlpLog(zc, al, true);
    } else {
      const IterLogCounters counters{static_cast<uint32_t>(zc->nIters), static_cast<uint32_t>(zc->nFCEvals)};
      printIterLogLine(zc, outlev, counters, 0, ITER_LOG_ACCEPTED, zc->pre_f, zc->absFeasError, zc->absOptError, 0.0);
      if (zc->options.debug == kDebugProblem) augLagrWriteSummaryLine(zc, al->debugFiles);
    }
  }
  if (al->mode == AUGLAG_MODE_PDLP) augLagrPdlpRelease(zc, al);
  augLagrFreeRunVectors(zc, al);
  if (al->subContext != nullptr) ZV_free(&al->subContext);
  augLagrCloseDebugFiles(zc);
  augLagrSyncReport(zc, al);
  if (al->restartRequested == 0) augLagrFreeState(zc);
}

}  // namespace

void augLagrSolveMode(ZV_context *zc, int mode) {
  AugLagrState *al = augLagrStateOf(zc);
  al->mode = mode;
  const bool restarting = al->restartRequested != 0;
  if (augLagrInit(zc) != 0) {
    zc->returnCode = kRefusedCode;
    al->restartRequested = 0;
    finish(zc, al, false);
    return;
  }
  // The loop measures the point before its first step; a fresh run
  // evaluates the start point's values and first derivatives here.
  // An undefined start point ends the run at once.
  if (!restarting && !evaluateAtPoint(zc)) {
    zc->returnCode = kUndefined;
    finish(zc, al, false);
    return;
  }
  bool skipTest = restarting;
  OuterIterate last;
  while (zc->returnCode >= 0) {
    if (!skipTest) {
      const int t = augLagrCheckTermination(zc);
      bool restarted = false;
      if (restartWanted(zc)) {
        takeRestart(zc, al);
        restarted = true;
      } else {
        al->restartRequested = 0;
      }
      if (t != 0 || restarted || zc->terminationFlag != 0) break;
    }
    skipTest = false;
    al->restartRequested = 0;
    last.keep(zc, al);
    zc->solveState = SOLVE_STATE_NEWPOINT;
    if (zc->nIters == 0) {
      if (zc->feasScaleSet == 0) {
        zc->feasScaleSet = 1;
        zc->feasErrorScale = std::max(1.0, zc->absFeasError);
      }
      zc->optErrorScale = std::max(1.0, zc->absOptError);
    }
    logIteration(zc, al);
    if (al->mode != AUGLAG_MODE_PDLP) augLagrUpdatePenalty(zc, al);
    // Modes 2 and 5 count outer iterations; in modes 1 and 4 the clone's
    // new-point callback counts its iterates.
    if (!onClone(al)) ++zc->nIters;
    ++zc->itersSinceRestart;
    // Only the clone's iterates count iterations: without them the loop
    // would never reach its limit, so the run ends at once.
    if (subproblemStep(zc, al) == kRefusedCode) {
      zc->returnCode = kRefusedCode;
      break;
    }
    // A host's stop or routine failure during the step ends the run at once.
    if (hostEndedSolve(zc)) break;
    if (!evaluateAtPoint(zc)) {
      last.restore(zc, al);
      break;
    }
    if (zc->returnCode < 0) break;
    // The host's new-point routine sees every outer iterate; its stop or
    // failure ends the run (returnCode -504 or -500).
    if (invokeNewptCallback(zc, zc, zc->app_x, zc->app_l) == 0) break;
    if (al->mode == AUGLAG_MODE_PDLP) augLagrPdlpUpdateWeight(zc, al);
  }
  finish(zc, al, true);
}
