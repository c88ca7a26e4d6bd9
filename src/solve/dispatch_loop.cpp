/*
 * Carries one continuous solve from the caller's arguments to its result. On a context in the
 * ready state it clears old work, checks the options, moves and evaluates the start point, and may
 * end right there; a call in another state goes straight to the algorithm loop. That loop scales,
 * runs the chosen algorithm and unscales, then restarts, crosses over to the active-set method,
 * hands control back, or finishes. The steps communicate through the context: solveState says
 * where the solve stands, returnCode holds the verdict, and pointEvalStage tells how much of the
 * current point is already evaluated.
 */
#include "solve/dispatch_loop.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "auglag/auglag_state.h"
#include "context/call_checks.h"
#include "context/lifecycle.h"
#include "context/model_instance.h"
#include "cuts/gomory_cuts.h"
#include "cuts/lift_project_cuts.h"
#include "eval/app_evaluations.h"
#include "eval/dispatchers.h"
#include "eval/eval_callback.h"
#include "eval/findiff_noise.h"
#include "interior/feasibility/feas_switch.h"
#include "linalg/tolerance.h"
#include "output/json_report.h"
#include "output/message.h"
#include "output/problem_characteristics.h"
#include "presolve/postsolve/postsolve.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/option_consistency.h"
#include "solve/solve_release.h"
#include "solve/solve_road.h"
#include "solve/start_point.h"
#include "solve/start_point_eval.h"
#include "zorvan.h"

namespace {

constexpr int kStartPointAttempts = 10;
constexpr int kUndefinedResult = -502;
constexpr int kUnbounded = -300;

int nullArgument(ZV_context *zc, const char *name) {
  logMessage(zc, "ERROR: ZVL_solve given a null pointer for '%s'.\n", name);
  zc->returnCode = -517;
  zc->solveState = SOLVE_STATE_DONE;
  return -1;
}

// An exact setting on the context is not enough to rule out differences, because a single callback
// may ask for forward or central ones itself.
bool finiteDifferencesInUse(const ZV_context *zc) {
  if (zc->options.gradopt != ZV_GRADOPT_EXACT) return true;
  const ModelInstance *m = zc->model;
  if (m == nullptr) return false;
  for (int k = 0; k < m->nCallbacks; ++k) {
    const int g = m->callbacks[k]->gradopt;
    if (g == CB_GRADOPT_FORWARD || g == CB_GRADOPT_CENTRAL) return true;
  }
  return false;
}

// Evaluation status: 0 success, -1 failure, -2 values could not be evaluated.
struct PointEval {
  int status;
  // Count taken from the evaluation's packed result; printReinitialised reports it as variables
  // eliminated by the presolve.
  int reinitialised;
};

// The evaluation packs its status and its count into one 64-bit result, which evalCode and
// evalCount take apart.
PointEval evaluateAll(ZV_context *zc) {
  const int64_t r = evalFCGA(zc, getEvalArrays(zc), zc->runControl, 0, 1, 1, 0);
  return {evalCode(r), evalCount(r)};
}

PointEval evaluateStart(ZV_context *zc) {
  // Stage 5 or above means that the point is fully evaluated, stage 4 that just the ZvEvaluateGA
  // call remains. Code that moves the point must reset the stage to 0, or old values would be used
  // for the new point.
  if (zc->pointEvalStage >= 5) return {0, 0};
  if (zc->pointEvalStage == 4) {
    const int64_t r = ZvEvaluateGA(zc, getEvalArrays(zc), zc->runControl, nullptr, nullptr, nullptr, 0, 1, 0);
    // This call reports success as 1, so its code is mapped to the 0 and -1 of PointEval; -2
    // cannot come from this branch.
    return {evalCode(r) == 1 ? 0 : -1, evalCount(r)};
  }
  return evaluateAll(zc);
}

void reportUndefinedStart(ZV_context *zc, double *x, double *obj) {
  logMessage(zc, "ERROR: Could not evaluate objective or constraints at the initial point.\n");
  if (!std::isfinite(zc->app_f)) {
    logMessage(zc, "       Objective function undefined at the initial point.\n");
    // The undefined objective is replaced by a finite extreme, -DBL_MAX when objGoal is 1 and
    // DBL_MAX otherwise, so the caller does not receive a NaN or an infinity.
    zc->app_f = zc->objGoal == 1 ? -DBL_MAX : DBL_MAX;
  }
  for (int i = 0; i < zc->app_m; ++i) {
    if (std::isfinite(zc->app_c[i])) continue;
    if (zc->app_cNames != nullptr && zc->app_cNames[i] != nullptr) {
      logMessage(zc, "       Constraint %s is undefined at the initial point.\n", zc->app_cNames[i]);
    } else {
      logMessage(zc, "       Constraint c[%d] is undefined at the initial point.\n", i);
    }
    zc->absFeasError = DBL_MAX;
  }
  logMessage(zc, "       Please try a different initial point.\n");
  zc->solveState = SOLVE_STATE_DONE;
  zc->returnCode = -502;
  copyResult(zc->app_x, zc->app_n, x);
  *obj = zc->app_f;
}

// Steps of the first pass that evaluate the start point; false when the
// solve ended there (with the code in returnCode) and `result` set.
bool evaluateWithRecovery(ZV_context *zc, const SolveCallArgs &a, PointEval *ev) {
  *ev = evaluateStart(zc);
  // No perturbed retry after a stop, a routine failure or a limit: the
  // early ends report the point evaluated last.
  if (ev->status != 0 && startPhaseOver(zc)) {
    // Marks the evaluation as over; the failed status stays in ev for earlyEnd to judge.
    zc->pointEvalStage = 5;
    return true;
  }
  if (ev->status == -2) {
    logMessage(zc, "WARNING: Could not evaluate objective or constraints at the initial point.\n");
  } else if (ev->status != 0 && zc->returnCode == -502) {
    logMessage(zc, "WARNING: Could not evaluate first derivatives at the initial point.\n");
  }
  if (ev->status != 0 && (ev->status == -2 || zc->returnCode == -502)) {
    logMessage(zc, "         Trying perturbed initial points.\n");
  }
  // Failures with other codes are retried too, just without the message above.
  if (ev->status != 0) {
    const double *lo = tightLowerBounds(zc);
    const double *up = tightUpperBounds(zc);
    // Stops at the first point that evaluates, after ten attempts, or as soon as a stop or limit
    // ends the start phase.
    for (int attempt = 0; attempt < kStartPointAttempts && ev->status != 0 && !startPhaseOver(zc); ++attempt) {
      // The seed goes in by address, which lets the call advance it from one attempt to the next.
      initialPointInBounds(zc, &zc->msSeed, 0, 1, 3, lo, up, zc->app_x);
      *ev = evaluateAll(zc);
    }
    // Just undefined values end the solve here. A remaining status of -1 goes back to firstPass,
    // where earlyEnd turns it into the result.
    if (ev->status == -2 && !startPhaseOver(zc)) {
      reportUndefinedStart(zc, a.x, a.obj);
      // The caller's result is not touched, so solveContinuous returns its initial 0 and the
      // failure shows in returnCode as -502.
      return false;
    }
  }
  zc->pointEvalStage = 5;
  return true;
}

void printReinitialised(ZV_context *zc, int fromPairs, int fromPresolve) {
  if (zc->quietSolve != 0) return;
  if (fromPairs == 1) {
    logMessage(zc, "Zorvan reinitializing 1 variable from a complementarity constraint.\n\n");
  } else if (fromPairs > 1) {
    logMessage(zc, "Zorvan reinitializing %d variables from complementarity constraints.\n", fromPairs);
  }
  if (fromPresolve == 1) {
    logMessage(zc, "Zorvan reinitializing 1 variable eliminated from the presolve after evaluation.\n");
  } else if (fromPresolve > 1) {
    logMessage(zc, "Zorvan reinitializing %d variables eliminated from the presolve after evaluation.\n",
               fromPresolve);
  }
}

const char *algorithmText(const ZV_context *zc) {
  // For a linear model an explicit lp_algorithm decides the text; at 0 the resolved algorithm
  // does.
  if (zc->pre_isLinear != 0 && zc->options.lp_algorithm != 0) {
    switch (zc->options.lp_algorithm) {
      case -1:
      case 3: return "Interior-Point/Barrier Direct algorithm.\n";
      case 1: return "Primal Simplex algorithm.\n";
      case 2: return "Dual Simplex algorithm.\n";
      case 4: return "Primal Dual LP (PDLP) algorithm.\n";
      default: return "AUTO algorithm option.\n";
    }
  }
  switch (zc->resolvedAlgorithm) {
    case 1: return "Interior-Point/Barrier Direct algorithm.\n";
    case 2: return "Interior-Point/Barrier Conjugate Gradient algorithm.\n";
    case 3: return "Active-Set Conjugate Gradient algorithm.\n";
    case 4: return "Sequential Quadratic Programming (SQP) algorithm.\n";
    case 5: return "Multi-Algorithm approach.\n";
    case 6: return "Augmented Lagrangian algorithm.\n";
    default: return "AUTO algorithm option.\n";
  }
}

// The early ends after the start point's evaluation; true when the solve ends.
bool earlyEnd(ZV_context *zc, const PointEval &ev, int *result) {
  *result = 0;
  if (checkEarlyExit(zc, false) != 0) return true;  // the final report tells the exit
  if (ev.status < 0) {
    zc->solveState = SOLVE_STATE_DONE;
    // A result of 0 here does not mean success: it says that the verdict is to be read from
    // returnCode. Codes outside this list give -1.
    const int rc = zc->returnCode;
    // A host's stop or routine failure ends the solve as it does inside an
    // algorithm: the context stays usable.
    *result = rc == -502 || rc == -411 || rc == -401 || hostEndedSolve(zc) ? 0 : -1;
    return true;
  }
  return false;
}

// Ends the first pass before the start point's evaluation (a stop, a
// failure or a limit in the evaluations that moved the point): the point
// as it stands is the result.
bool endBeforeStartEvaluation(ZV_context *zc, const SolveCallArgs &a, int *result) {
  if (!startPhaseOver(zc)) return false;
  // The return value is not needed, since the solve ends in either case; a host's own stop skips
  // the call.
  if (!hostEndedSolve(zc)) checkEarlyExit(zc, false);
  zc->solveState = SOLVE_STATE_DONE;
  copyResult(zc->app_x, zc->app_n, a.x);
  *a.obj = zc->app_f;
  *result = 0;
  return true;
}

// The first pass of a fresh solve; true when the loop is to run.
bool firstPass(ZV_context *zc, const SolveCallArgs &a, int *result) {
  const SolverOptions &o = zc->options;
  // These three values describe the point on entry. They are put back after the clearing below
  // because the start strategy test reads absFeasError.
  const int keptFeasible = zc->pointIsFeasible;
  const double keptError = zc->absFeasError;
  const double keptScale = zc->feasErrorScale;
  // A run that ended by an out-of-memory jump may have left its state behind.
  augLagrFreeState(zc);
  if (zc->subproblemMode == 0) clearSolveWork(zc);
  zc->pointIsFeasible = keptFeasible;
  zc->absFeasError = keptError;
  zc->feasErrorScale = keptScale;
  // May evaluate the model and move the point, hence the check for an early end right after it.
  checkOptionConsistency(zc);
  if (endBeforeStartEvaluation(zc, a, result)) return false;
  // With the state no longer READY, a later call to solveContinuous skips this pass.
  zc->solveState = SOLVE_STATE_REENTER;
  // Strategy 2 is tried only for models without integers whose start violates the constraints by
  // more than 0.01; a nearly feasible start is kept as it is.
  if (zc->resolvedInitptStrategy == 2 && zc->integerModel == 0 && zc->absFeasError > 0.01) {
    if (o.outlev > 0) logMessage(zc, "Zorvan running advanced initialization strategy specified by initpt_strategy.\n");
    perturbAndKeepBetter(zc, zc->app_x);
    // The point may have moved, so values evaluated earlier no longer belong to it.
    zc->pointEvalStage = 0;
    if (endBeforeStartEvaluation(zc, a, result)) return false;
  }
  // The active-set algorithms, 3 and 4, take a margin of zero; the others keep a tiny distance of
  // 1e-12.
  const double margin = zc->resolvedAlgorithm == 3 || zc->resolvedAlgorithm == 4 ? 0.0 : 1e-12;
  const int fromPairs = initSingletonVarValues(zc, zc->presolveData, 1, 1, margin, zc->app_x);
  if (fromPairs > 0) zc->pointEvalStage = 0;
  // The noise estimate serves finite differences, so it is skipped when derivatives are exact
  // everywhere.
  if (o.findiff_estnoise > 0 && finiteDifferencesInUse(zc)) {
    int32_t used = 0;
    estimateRelErrorBound(zc, zc->app_x, &used);
  }
  PointEval ev{};
  if (!evaluateWithRecovery(zc, a, &ev)) return false;
  printReinitialised(zc, fromPairs, ev.reinitialised);
  measureCurrentPoint(zc, true);
  // Copied before the early ends, so that the caller gets the evaluated start point even if no
  // algorithm runs.
  copyResult(zc->app_x, zc->app_n, a.x);
  *a.obj = zc->app_f;
  if (earlyEnd(zc, ev, result)) return false;
  if (o.out_jsoninfo == 1 && zc->jsonReport != nullptr) jsonAddInitialPoint(zc);
  if (o.nlp_algorithm == -2) {
    zc->solveState = SOLVE_STATE_DONE;
    zc->inSolve = 0;
    // Clears a positive code and keeps a negative one: 3 becomes 0, while -200 stays.
    zc->returnCode = std::min(zc->returnCode, 0);
    return false;
  }
  printProblemCharacteristics(zc);
  if (zc->quietSolve == 0 && o.outlev > 0) logMessage(zc, "\nZorvan using the %s", algorithmText(zc));
  return true;
}

// Algorithms 3 and 4 share the active-set entry and 6 has its own branch; whatever remains, 1 and
// 2 included, goes to the barrier.
void dispatchAlgorithm(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  const int alg = zc->resolvedAlgorithm;
  if (alg == 3 || alg == 4) {
    if (o.debug == 2) logMessage(zc, "--- Debug: start active-set/SQP alg (status=%d)\n", zc->solveState);
    activeSetSolve(zc);
  } else if (alg == 6) {
    if (o.debug == 2) logMessage(zc, "--- Debug: start augmented lagrangian alg (status=%d)\n", zc->solveState);
    if (zc->pre_isLinear != 0 && o.lp_algorithm == 4) {
      augLagrSolve(zc, 2);
    } else if (o.al_method == ZV_AL_METHOD_BC_LBFGSB) {
      // L-BFGS-B handles simple bounds but no general constraints, so a model with such
      // constraints goes through the augmented Lagrangian instead.
      if (zc->pre_isBoundConstrained != 0 || zc->pre_isUnconstrained != 0) {
        lbfgsbSolve(zc);
      } else {
        augLagrSolve(zc, 1);
      }
    } else {
      augLagrSolve(zc, o.al_method == ZV_AL_METHOD_BC_TRNEWTON ? 1 : 4);
    }
  } else {
    if (o.debug == 2) logMessage(zc, "--- Debug: start barrier alg (status=%d)\n", zc->solveState);
    barrierSolve(zc);
  }
}

void restartAlgorithm(ZV_context *zc) {
  // The barrier's linear solvers are dropped so that the new run does not continue with the old
  // factorisation.
  if (zc->resolvedAlgorithm == 1 || zc->resolvedAlgorithm == 2) freeLinearSolvers(zc);
  zc->restartRequested = 0;
  zc->nMinorIters = 0;
  zc->itersSinceRestart = 0;
  zc->solveState = SOLVE_STATE_REENTER;
  // The other restart kinds go on from the current point with just the counters and the state
  // reset.
  if (zc->restartKind != 7) return;
  // Each perturbed restart draws from its own seed with a larger amplitude;
  // the perturbation works on a copy, so the saved iterate stays intact.
  ++zc->restartCount;
  std::vector<double> from(zc->savedIterate.x, zc->savedIterate.x + zc->app_n);
  bool ok = perturbPoint(zc, 1, from.data(), zc->app_x) == 0;
  if (ok) ok = evaluateAll(zc).status == 0;
  // When either the perturbation or its evaluation fails, the saved iterate comes back. It is
  // evaluated again so that the working arrays describe the restored point and not the failed one.
  if (!ok) {
    restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                   zc->app_objGrad, zc->app_jac);
    evaluateAll(zc);
  }
}

void mipSubproblemFollowUp(ZV_context *zc) {
  const int alg = zc->resolvedAlgorithm;
  const int rc = zc->returnCode;
  // A nearly feasible node that stopped with a code from -200 to -299 gets a crossover allowance
  // of at least 5. This must happen before runAlgorithms tests bar_maxcrossit, which is what lets
  // the node go on to the active-set method.
  if ((alg == 1 || alg == 2) && zc->solveState == SOLVE_STATE_DONE && rc <= -200 && rc >= -299 &&
      zc->absFeasError <= 0.01) {
    zc->options.bar_maxcrossit = std::max(zc->options.bar_maxcrossit, 5);
  }
  // Cuts from the final iterate (and factorisation) of a direct interior-point run.
  if (alg != ZV_ALG_BAR_DIRECT || zc->solveState != SOLVE_STATE_DONE || rc != 0) return;
  // Has to run before startCrossover, which frees the linear solvers that hold the factorisation.
  if (zc->gomoryRequest != 0 && zc->pre_isLinear == 0) zc->gomoryDone = CUTSaddGomoryKKT(zc);
  if (zc->liftProjectRequest != 0) zc->liftProjectDone = CUTSaddLiftProject(zc);
}

// Crossover from the interior-point result to the active-set method.
void startCrossover(ZV_context *zc) {
  if (zc->options.newpoint == 1 || zc->options.newpoint == 2) writeNewpointFile(zc, 0);
  // Kept because the active-set run will write its own returnCode.
  zc->crossoverStartRC = zc->returnCode;
  const double *iterate = barrierIterate(zc);
  if (iterate != nullptr && zc->pre_n > 0) {
    double largest = 0.0;
    for (int j = 0; j < zc->pre_n; ++j) largest = std::max(largest, std::fabs(iterate[j]));
    zc->crossoverXMax = largest;
  }
  freeLinearSolvers(zc);
  // Also what ends the loop: once the active-set run is done, the test for algorithm 3 in
  // runAlgorithms prevents a second crossover.
  zc->resolvedAlgorithm = 3;
  zc->solveState = SOLVE_STATE_REENTER;
  double largest = 0.0;
  if (zc->pre_l != nullptr) {
    // The multipliers cover the variables and the constraints, so the scan runs over pre_n + pre_m
    // entries.
    for (int k = 0; k < zc->pre_n + zc->pre_m; ++k) largest = std::max(largest, std::fabs(zc->pre_l[k]));
  }
  // Raises the penalty to ten times the largest multiplier, but not above 1e10. With a penalty of
  // 1 and a largest multiplier of 50 it becomes 500; a penalty of 800 would stay.
  zc->penaltyParam = std::min(std::max(zc->penaltyParam, 10.0 * largest), 1e10);
  zc->crossoverMode = 1;
  zc->terminationFlag = 0;
  if (zc->options.outlev > 1) logMessage(zc, "Starting crossover mode...\n");
}

// An algorithm that ended at a point whose values are undefined returns the
// saved iterate, the last point evaluated with defined values; when there is
// none either, the solve ends with -502 unless it failed otherwise.
void keepDefinedResult(ZV_context *zc) {
  if (appValuesDefined(zc)) return;
  restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                 zc->app_objGrad, zc->app_jac);
  if (appValuesDefined(zc)) return;
  // The restored iterate is undefined as well, so the error is computed afresh from what is in the
  // context.
  zc->absFeasError = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  // A code of 0 or above becomes -502, while a negative one is kept because it already names a
  // failure.
  if (zc->returnCode >= 0) zc->returnCode = kUndefinedResult;
}

// The order matters: the result must be defined before it is compared with the best feasible
// point, and the postsolve comes last so that it works on the point finally chosen.
void finishSolve(ZV_context *zc) {
  keepDefinedResult(zc);
  releaseFeasSwitchWork(zc);
  // The comparison uses a tolerance of zero, so the best iterate is restored unless it already
  // equals the current point.
  if (zc->options.soltype == ZV_SOLTYPE_BESTFEAS && zc->bestFeasX != nullptr &&
      vectorsRelativeEqual(zc->app_n, zc->app_x, zc->bestFeasX, 0.0) == 0) {
    restoreBestIterate(zc);
  }
  if (zc->options.presolve != 0 && zc->presolveData != nullptr) presolvePostProcess(zc, zc->presolveData);
}

void warnBoundViolations(ZV_context *zc) {
  if (zc->options.debug != 1 || zc->resolvedHonorbnds != 1 || zc->app_xHonorBnds == nullptr) return;
  for (int j = 0; j < zc->app_n; ++j) {
    const double x = zc->app_x[j];
    // The test asks whether x lies inside its bounds, so a NaN, which fails both comparisons, is
    // reported too.
    if (zc->app_xHonorBnds[j] != 1 || (x >= zc->app_xLoBnds[j] && x <= zc->app_xUpBnds[j])) continue;
    if (zc->app_xNames != nullptr && zc->app_xNames[j] != nullptr) {
      logMessage(zc, "--- WARNING: new %s=%19.11e violates bound constraint\n", zc->app_xNames[j], x);
    } else {
      logMessage(zc, "--- WARNING: new x[%d]=%19.11e violates bound constraint\n", j, x);
    }
  }
}

}  // namespace

// Returns 0 when an algorithm ends with -503 or -505, which skips the unscaling and the final
// steps, and 1 in the other cases, including a solve that has yet to finish.
int runAlgorithms(ZV_context *zc) {
  for (;;) {
    // Repeated on each pass, because the previous one ended by unscaling the solution.
    setupScaling(zc, getAlgEvalArrays(zc));
    dispatchAlgorithm(zc);
    if (zc->solveState == SOLVE_STATE_DONE && (zc->returnCode == -503 || zc->returnCode == -505)) return 0;
    unscaleSolution(zc, zc->presolveData);
    // Tested before solveState, so a requested restart goes ahead even when the algorithm says it
    // is done.
    if (zc->restartRequested != 0) {
      restartAlgorithm(zc);
      continue;
    }
    if (zc->isNodeSubproblem != 0) mipSubproblemFollowUp(zc);
    const int alg = zc->resolvedAlgorithm;
    // The algorithm has handed control back before the end, so finishSolve is left to the call
    // that reaches the done state.
    if (zc->solveState != SOLVE_STATE_DONE) return 1;
    if (alg == 3 || alg == 4 || zc->options.bar_maxcrossit <= 0) break;
    // Outside node subproblems a crossover needs a return code of 0. Without barrier slacks there
    // is none either.
    if ((zc->returnCode != 0 && zc->isNodeSubproblem == 0) || barrierSlackCount(zc) <= 0) break;
    // An unbounded run has no vertex to cross over to: a crossover would
    // start again from a bounded point and hide the verdict.
    if (zc->returnCode == kUnbounded) break;
    startCrossover(zc);
  }
  finishSolve(zc);
  return 1;
}

int solveContinuous(ZV_context *zc, const SolveCallArgs &a) {
  if (a.x == nullptr) return nullArgument(zc, "x");
  if (a.lambda == nullptr) return nullArgument(zc, "lambda");
  if (a.obj == nullptr) return nullArgument(zc, "obj");
  if (zc->solveState == SOLVE_STATE_READY) {
    int result = 0;
    if (!firstPass(zc, a, &result)) return result;
  }
  // The -1 leaves before the final copies, so x and lambda are not written from the algorithm's
  // result.
  if (runAlgorithms(zc) == 0) return -1;
  const bool traced = zc->options.debug == 2;
  // The checksum is taken around the two copies: if it changes, writing to the caller's arrays
  // reached into the context, which points to arrays that are too short.
  const int before = traced ? contextChecksum(zc) : 0;
  copyResult(zc->app_x, zc->app_n, a.x);
  // lambda needs room for app_n + app_m values; the sum is widened first so that it cannot
  // overflow 32 bits.
  copyResult(zc->app_l, int64_t{zc->app_n} + zc->app_m, a.lambda);
  if (traced && contextChecksum(zc) != before) {
    logMessage(zc, "---   WARNING: ZVL_context corrupted by application!\n");
    logMessage(zc, "---            Check the allocated length of x, lambda, and hessVector.\n");
  }
  warnBoundViolations(zc);
  return 0;
}
