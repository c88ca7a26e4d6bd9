/*
 * Takes a loaded problem through one solve, from the entry checks to the return code. ZVL_solve
 * locks the context and passes the caller's arrays to solveLoadedProblem, which checks the state,
 * starts the timers and turns exceptions into codes. solveRoad then checks the bounds, settles and
 * evaluates the start point and runs presolve, and runRunner hands the problem to the tuner, the
 * multi-algorithm run, multistart or the continuous solve. These steps share returnCode,
 * solveState and inSolve in the context. A finished solve leaves the state at DONE, and
 * ZVL_restart has to set it back to READY before the next one.
 */
#include "solve/solve_road.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "context/api_guard.h"
#include "context/fatal_error.h"
#include "context/call_checks.h"
#include "context/compcons_pairs.h"
#include "context/model_instance.h"
#include "context/older/older_setters.h"
#include "eval/app_evaluations.h"
#include "eval/derivcheck.h"
#include "eval/dispatchers.h"
#include "eval/eval_callback.h"
#include "eval/run_limits.h"
#include "linalg/blas.h"
#include "linalg/sparse_gauss_newton.h"
#include "linalg/threads.h"
#include "linalg/timers.h"
#include "options/option_resolve.h"
#include "options/param_access.h"
#include "output/csv_stats.h"
#include "output/final_report.h"
#include "output/json_report.h"
#include "output/message.h"
#include "output/problem_characteristics.h"
#include "presolve/presolve_driver.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/algorithm_registry.h"
#include "solve/array_utils.h"
#include "solve/dispatch_loop.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/solve_release.h"
#include "solve/option_consistency.h"
#include "solve/start_point.h"
#include "solve/start_point_eval.h"
#include "zorvan.h"

namespace {

const char *const kSolveName = "ZVL_solve";

void writeObjective(const ZV_context *zc, double *obj) {
  if (obj != nullptr) *obj = zc->app_f;
}

// Ends the solve at this point: finished, no longer in the solve.
int endSolve(ZV_context *zc, int code) {
  zc->returnCode = code;
  // In this state solveLoadedProblem refuses a further solve with -515 until ZVL_restart has run.
  zc->solveState = SOLVE_STATE_DONE;
  zc->inSolve = 0;
  return code;
}

// One item's bounds against bndrange: 0 sane, else the code after the lines.
int checkItemRange(ZV_context *zc, const char *noun, char letter, char **names, int i, double lo, double up,
                   int code) {
  const double range = zc->options.bndrange;
  // Only a lower bound at plus infinity or an upper bound at minus infinity is an error. With
  // bndrange 1e20, a lower bound of 1e20 fails, while a lower bound of -1e20 just means unbounded
  // below. If both sides are bad, the lower one is reported.
  const bool lowBad = lo >= range;
  if (!lowBad && !(up <= -range)) return 0;
  logMessage(zc, "ERROR: Infeasible problem specification.\n");
  const char *side = lowBad ? "Lower" : "Upper";
  const char *rel = lowBad ? ">= bndrange" : "<= -bndrange";
  const double value = lowBad ? lo : up;
  if (names != nullptr && names[i] != nullptr) {
    logMessage(zc, "       %s bound on %s %s=%e, which is %s.\n", side, noun, names[i], value, rel);
  } else {
    logMessage(zc, "       %s bound on %s %c[%d]=%e, which is %s.\n", side, noun, letter, i, value, rel);
  }
  zc->returnCode = code;
  return code;
}

void warnZeroTolerances(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  const struct {
    double value;
    const char *name;
    const char *kind;
  } tolerances[] = {{o.feastol, "feastol", "feasibility"},
                    {o.feastol_abs, "feastol_abs", "feasibility"},
                    {o.opttol, "opttol", "optimality"},
                    {o.opttol_abs, "opttol_abs", "optimality"}};
  for (const auto &t : tolerances) {
    if (t.value != 0.0) continue;
    logMessage(zc, "WARNING: Zorvan termination test changed in version 9.0.\n");
    logMessage(zc, "         Setting %s=0, enforces a zero %s error tolerance.\n\n", t.name, t.kind);
  }
}

// A function routine counts only together with a gradient routine of the same kind, plain or 64.
// For least squares, one residual routine and one Jacobian routine of whichever kinds are enough.
bool olderRoutinesForCheck(const ZV_context *zc) {
  const bool func = zc->oldFuncCallback != nullptr && zc->oldGradCallback != nullptr;
  const bool func64 = zc->oldFuncCallback64 != nullptr && zc->oldGradCallback64 != nullptr;
  const bool rsd = zc->oldLsqResCallback != nullptr || zc->oldLsqResCallback64 != nullptr ||
                   zc->oldLsqResCallbackNvec != nullptr;
  const bool jac = zc->oldLsqJacCallback != nullptr || zc->oldLsqJacCallback64 != nullptr ||
                   zc->oldLsqJacCallbackNvec != nullptr;
  return func || func64 || (rsd && jac);
}

bool olderValueRoutine(const ZV_context *zc) {
  return zc->oldFuncCallback != nullptr || zc->oldFuncCallback64 != nullptr || zc->oldLsqResCallback != nullptr ||
         zc->oldLsqResCallback64 != nullptr || zc->oldLsqResCallbackNvec != nullptr;
}

}  // namespace

// Returns 0 when the solve may go on, -523 when the derivatives fail the check and -524 when the
// options ask to stop after it. The caller passes a nonzero code to endSolve.
int runDerivativeCheck(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  if (o.derivcheck == ZV_DERIVCHECK_NONE) return 0;
  const ModelInstance *m = zc->model;
  const int nCallbacks = m != nullptr ? m->nCallbacks : 0;
  bool anyFinDiff = false;
  // One callback without its own gradient is enough to skip the check: with three callbacks of
  // which two supply gradients, the warning is printed instead. A complete set of older routines
  // leads to the check whatever the callbacks have.
  for (int k = 0; k < nCallbacks; ++k) anyFinDiff = anyFinDiff || !callbackHasOwnGradient(m->callbacks[k]);
  if (olderRoutinesForCheck(zc) || (nCallbacks > 0 && !anyFinDiff)) {
    // Without a start point from the user, null is passed in place of app_x.
    const double *x0 = zc->primalInitMissing == 1 ? nullptr : zc->app_x;
    if (derivativeCheck(zc, x0, zc->app_l, o.derivcheck_type, zc->runControl, o.derivcheck_tol,
                        o.derivcheck_tol) != 0) {
      logMessage(zc, "EXIT: Derivative check failed.\n");
      return -523;
    }
  } else if (nCallbacks > 0) {
    logMessage(zc, "WARNING: Zorvan derivative checker currently only works when ALL derivatives\n");
    logMessage(zc, "         are user provided. Some derivatives are not user provided.\n");
    logMessage(zc, "         Skipping the derivative check.\n");
  } else {
    logMessage(zc, "WARNING: Zorvan derivative checker enabled, but no callback routine\n");
    logMessage(zc, olderValueRoutine(zc) ? "         was provided for gradient (first derivative) evaluations.\n"
                                         : "         was provided for function evaluations.\n");
    logMessage(zc, "         Skipping the derivative check.\n");
  }
  // This is reached after a skipped check too, so STOPALWAYS ends the solve in that case as well.
  if (o.derivcheck_terminate == ZV_DERIVCHECK_STOPALWAYS) {
    logMessage(zc, "EXIT: Derivative check finished.\n");
    return -524;
  }
  return 0;
}

namespace {

bool otherRunnerRequested(const ZV_context *zc) {
  const SolverOptions &o = zc->options;
  return o.tuner == ZV_TUNER_ON || o.nlp_algorithm == 5 || o.ms_enable == 1;
}

// A context that is itself one run of a multistart can still have ms_enable set. The two run flags
// send it to the continuous solve, so that multistart does not start itself again.
bool multistartRunner(const ZV_context *zc) {
  return zc->options.ms_enable == 1 && zc->isMultistartRun == 0 && zc->isOldMultistartRun == 0;
}

// Ends the solve before a runner takes it, with the final report.
int reportEndBeforeRunner(ZV_context *zc, int code) {
  zc->absFeasError = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  endSolve(zc, code);
  // solveRoad opens the CSV file only just before runRunner, so a solve that ends earlier has to
  // open it here to get its line.
  if (zc->options.out_csvinfo == 1) {
    openCsvFile(zc);
    writeCsvHeader(zc);
  }
  if (zc->integerModel == 0) {
    // No algorithm has run yet, so there is no optimality error to show: DBL_MAX with scale 1.0
    // stands in for it. The CSV argument is 0 when a tuner, multi-algorithm or multistart run was
    // requested.
    printFinal(zc, otherRunnerRequested(zc) ? 0 : 1, code, zc->app_n, zc->app_m, zc->app_x, zc->app_f,
               zc->absFeasError, zc->feasErrorScale, DBL_MAX, 1.0, zc->app_c, zc->app_l, 1);
  }
  closeCsvFile(zc);
  return code;
}

void copyResultOut(const ZV_context *zc, const SolveCallArgs &a) {
  copyResult(zc->app_x, zc->app_n, a.x);
  // The sum is formed in 64 bits because two int sizes can overflow together: 1.5 billion
  // variables and as many constraints make 3 billion entries, above the int limit of 2147483647.
  copyResult(zc->app_l, int64_t{zc->app_n} + zc->app_m, a.lambda);
  writeObjective(zc, a.obj);
}

void printRunnerHeader(ZV_context *zc) {
  if (zc->quietSolve != 0) return;
  if (zc->options.outlev > 0) printChangedParams(zc, &zc->options);
  printProblemType(zc);
  if (zc->jsonReport != nullptr) jsonAddProblemType(zc);
  printProblemCharacteristics(zc);
}

void printRunnerFinal(ZV_context *zc, int code, int writeCsv) {
  printFinal(zc, writeCsv, code, zc->app_n, zc->app_m, zc->app_x, zc->app_f, zc->absFeasError, zc->feasErrorScale,
             zc->absOptError, zc->optErrorScale, zc->app_c, zc->app_l, 1);
}

// The order of the tests is the precedence: the tuner wins over algorithm 5, and that wins over
// multistart. Whichever branch runs, the state ends as DONE with inSolve cleared.
int runRunner(ZV_context *zc, const SolveCallArgs &a) {
  const SolverOptions &o = zc->options;
  int code = 0;
  if (o.tuner == ZV_TUNER_ON) {
    printRunnerHeader(zc);
    code = tunerSolve(zc, a);
    zc->returnCode = code;
    copyResultOut(zc, a);
  } else if (o.nlp_algorithm == 5) {
    zc->resolvedAlgorithm = 5;
    printRunnerHeader(zc);
    if (o.ms_enable == 1) {
      logMessage(zc, "WARNING: Option mutistart not valid when algorithm=%d (multi algorithms).\n", 5);
      logMessage(zc, "         Turning off multistart.\n");
      // This changes the context's own options, which o refers to, so the setting stays off after
      // this solve.
      zc->options.ms_enable = 0;
    }
    code = multiAlgSolve(zc, a);
    zc->returnCode = code;
    copyResultOut(zc, a);
    printRunnerFinal(zc, code, 0);
  } else if (multistartRunner(zc)) {
    printRunnerHeader(zc);
    code = ZV_ms_solve(zc);
    zc->returnCode = code;
    copyResultOut(zc, a);
    printRunnerFinal(zc, code, 0);
  } else {
    // The return value only tells whether the solve broke down; the result code is read from
    // returnCode. After a breakdown stickyError makes later calls of ZVL_solve and ZVL_restart
    // return -515.
    if (solveContinuous(zc, a) < 0) zc->stickyError = 1;
    code = zc->returnCode;
    zc->solveState = SOLVE_STATE_DONE;
    writeObjective(zc, a.obj);
    // The running time is added to the totals before the final report is printed.
    timerAccumulate(zc->timers, 0);
    cpuTimerAccumulate(zc->timers, 0);
    if (zc->integerModel == 0) printRunnerFinal(zc, code, 1);
  }
  zc->solveState = SOLVE_STATE_DONE;
  zc->inSolve = 0;
  if (o.debug == 2) zc->checksumWord = contextChecksum(zc);
  return code;
}

// The counts must start from zero because checkEarlyExit compares nFCEvals with maxfevals. With a
// limit of 100 and 100 evaluations left over from the last solve, the next one would end at its
// first test.
void resetCounters(ZV_context *zc) {
  for (int32_t ZV_context::*c : {&ZV_context::nIters, &ZV_context::nFCEvals, &ZV_context::nGAEvals,
                                 &ZV_context::nHEvals, &ZV_context::nHVEvals, &ZV_context::nMinorIters,
                                 &ZV_context::nCGIters, &ZV_context::runFCEvals, &ZV_context::nGNHEvals,
                                 &ZV_context::nLPSolves, &ZV_context::nLPIters, &ZV_context::nTotalEvals}) {
    zc->*c = 0;
  }
}

void clampHonoredVars(ZV_context *zc, const double *lo, const double *up, bool integerOnly) {
  if (zc->app_xHonorBnds == nullptr || lo == nullptr || up == nullptr) return;
  for (int j = 0; j < zc->app_n; ++j) {
    if (zc->app_xHonorBnds[j] != 1) continue;
    if (integerOnly && (zc->app_xTypeSaved == nullptr || zc->app_xTypeSaved[j] == ZVL_VARTYPE_CONTINUOUS)) continue;
    // A value of 5 with bounds 0 and 3 becomes 3. The upper bound is applied last, so it wins if
    // the bounds cross.
    zc->app_x[j] = std::min(std::max(zc->app_x[j], lo[j]), up[j]);
  }
}

// The road after the entry checks, under the mutex.
int solveRoad(ZV_context *zc, const SolveCallArgs &a) {
  const SolverOptions &o = zc->options;
  // ZVL_restart sets subproblemMode, so this frees the algorithm work of the previous solve. The
  // test reads inSolve and therefore has to stand before the line that sets it.
  if (zc->subproblemMode == 1 && zc->inSolve == 0) releaseAlgorithmWork(zc);
  zc->inSolve = 1;
  // The code of this solve, not of a call refused before it.
  zc->returnCode = 0;
  if (zc->leastSquares == 1) {
    const int gn = setupGaussNewtonStructure(zc, &zc->gnByProducts);
    if (gn != 0) {
      // The exception is caught in solveLoadedProblem, which turns it into the return code; other
      // failures end the solve here with -600.
      if (gn == 1) throw ZvFatalError{-503};
      return endSolve(zc, -600);
    }
  }
  resetCounters(zc);
  if (checkBoundRange(zc, zc->app_xLoBnds, zc->app_xUpBnds, zc->app_cLoBnds, zc->app_cUpBnds) == 0) {
    // For a node subproblem, impossible bounds are an ordinary infeasible result, -200, and the
    // context stays usable. Otherwise checkBoundRange has left its own code, and stickyError
    // blocks further solves.
    if (zc->isNodeSubproblem != 0) {
      zc->returnCode = -200;
    } else {
      zc->stickyError = 1;
    }
    return endSolve(zc, zc->returnCode);
  }
  warnZeroTolerances(zc);
  setUpSolveRun(zc);
  if (o.initptfile != nullptr) readInitialPointFile(zc);
  const double *lo = tightLowerBounds(zc);
  const double *up = tightUpperBounds(zc);
  if (zc->primalInitMissing == 1 && zc->integerModel == 0) {
    if (o.outlev > 1) logMessage(zc, "No start point provided -- Zorvan computing one.\n\n");
    initialPointInBounds(zc, &zc->msSeed, 1, 0, o.bar_initpt == 1 || o.bar_initpt == 2 ? 1 : 3, lo, up, zc->app_x);
  }
  // Clamping comes before the derivative check and the first evaluation, so both see a point that
  // keeps the honoured bounds.
  clampHonoredVars(zc, zc->app_xLoBnds, zc->app_xUpBnds, false);
  if (const int rc = runDerivativeCheck(zc)) return endSolve(zc, rc);

  // The evaluations run through the callbacks of a model built with the ZV_
  // calls; a problem loaded by the older calls alone has none to call.
  if (zc->model == nullptr) {
    printNoModelEvaluationError(zc);
    return endSolve(zc, -600);
  }

  // The start point and its evaluation.
  allocDoubles(zc, &zc->app_x0, static_cast<uint64_t>(zc->app_n) + 1);
  std::copy(zc->app_x, zc->app_x + zc->app_n, zc->app_x0);
  zc->pointEvalStage = 0;
  const EvalArraySet set = getEvalArrays(zc);
  zc->x0EvalCode = evalCode(ZvEvaluateFC(zc, set, zc->runControl, 1, 0, 0));
  if (zc->x0EvalCode == 0) zc->pointEvalStage = 1;
  zc->x0Objective = zc->app_f;
  writeObjective(zc, a.obj);
  // After a failed evaluation the constraint values give no sensible scale, so the flag makes the
  // feasibility scale 1.0.
  measureCurrentPoint(zc, zc->x0EvalCode == 0);
  // A stop by the host is tested before the objective target and the limits, and it gets the full
  // final report. checkEarlyExit has already printed its own EXIT line, so endSolve is enough
  // there.
  if (hostEndedSolve(zc)) return reportEndBeforeRunner(zc, zc->returnCode);
  if (checkEarlyExit(zc) != 0) return endSolve(zc, zc->returnCode);
  zc->x0FeasError = zc->absFeasError;
  resolvePresolveOptions(zc, isLinearModel(zc));

  // First derivatives for presolve.
  if (zc->integerModel == 0 && (zc->resolvedPresolveLevel > 1 || (zc->app_ncc > 0 && zc->nLinearCons > 0))) {
    zc->presolveStage = 2;
    if (evalCode(evalFCGA(zc, set, zc->runControl, 1, 0, 1, 0)) < 0) {
      // These two codes mean that the evaluation limit was hit. Of the other failures, a stop by
      // the host also ends the solve, while the rest only cost the presolve.
      if (zc->returnCode == -412 || zc->returnCode == -402) return endSolve(zc, zc->returnCode);
      if (hostEndedSolve(zc)) return reportEndBeforeRunner(zc, zc->returnCode);
      logMessage(zc, "WARNING: Evaluation error in Zorvan presolver.\n");
      logMessage(zc, "         No presolve will be applied.\n");
      // Since o refers to the same options, the later test of o.presolve sees this 0 and leaves
      // the start point alone.
      zc->options.presolve = 0;
      zc->presolveEvalFailed = 1;
    } else {
      zc->pointEvalStage = 3;
    }
    if (checkTimeLimit(zc) != 0) return endSolve(zc, zc->returnCode);
  }
  zc->presolveStage = 4;
  allocIterateRecords(zc);
  // The start point is stored before presolve as both the current and the best iterate, so a
  // record exists from here on.
  saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError, zc->absOptError,
              zc->app_f);
  recordBestIterate(zc, zc->pointIsFeasible, zc->app_x, zc->app_l, zc->app_c, zc->absFeasError, zc->absOptError,
                    zc->app_f);

  const int presolveRc = presolveAnalyze(zc);
  if (presolveRc != 1 && o.presolve_dbg > 0) {
    logMessage(zc, "Presolve time: %f seconds\n", static_cast<double>(timerElapsed(zc->timers, TIMER_SLOT_PRESOLVE)));
  }
  if (zc->jsonReport != nullptr) jsonAddPresolvedModel(zc);
  // Presolve may have tightened the bounds of a node subproblem, so its honoured variables of
  // non-continuous type are moved inside the tight bounds.
  if (zc->isNodeSubproblem != 0) clampHonoredVars(zc, zc->app_xLoTight, zc->app_xUpTight, true);
  if (o.nlp_algorithm == -1 || presolveRc != 1) {
    // A presolve result of 1 means go on, and anything else ends the solve with that code. With
    // algorithm -1 the solve stops here in either case and a positive result becomes 0: 1 gives 0,
    // while -200 stays -200.
    return reportEndBeforeRunner(zc, o.nlp_algorithm == -1 && presolveRc > 0 ? 0 : presolveRc);
  }
  zc->presolveStage = 5;
  if (zc->primalInitMissing == 1 && zc->integerModel == 0 && o.presolve != 0) {
    presolvedStartPoint(zc, zc->app_x);
    saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError,
                zc->absOptError, zc->app_f);
    measureCurrentPoint(zc, true);
    // The smaller of the two sizes keeps the copy within the variables of both the presolved and
    // the loaded model.
    copyResult(zc->app_x, std::min(zc->pre_n, zc->app_n), a.x);
    writeObjective(zc, a.obj);
    if (hostEndedSolve(zc)) return reportEndBeforeRunner(zc, zc->returnCode);
    if (checkEarlyExit(zc) != 0) return endSolve(zc, zc->returnCode);
  }
  zc->presolveStage = 7;
  zc->solveState = SOLVE_STATE_READY;
  if (o.out_csvinfo == 1) {
    openCsvFile(zc);
    writeCsvHeader(zc);
  }
  return runRunner(zc, a);
}

// Ends the solve at a limit with the code for the current point (feasible
// or not) and, with report, its EXIT line; 1.
int endAtLimit(ZV_context *zc, bool report, const char *limit, int feasibleCode, int infeasibleCode) {
  const bool feasible = zc->pointIsFeasible != 0;
  zc->returnCode = feasible ? feasibleCode : infeasibleCode;
  if (report) {
    logMessage(zc, "EXIT: %s limit reached. Current point is %s.\n", limit, feasible ? "feasible" : "infeasible");
  }
  // inSolve is left set here. Callers in solveRoad clear it by passing returnCode on to endSolve.
  zc->solveState = SOLVE_STATE_DONE;
  return 1;
}

}  // namespace

void setUpSolveRun(ZV_context *zc) {
  resolveHonorBnds(zc);
  zc->fdRelErrBound = 2.220446049250313e-16;
  zc->fdCurvFactor = 1.0;
  // Error estimates of an earlier run on this context are not to be reused, so the fd fields go
  // back to their starting values.
  zc->fdErrBoundsReady = 0;
  zc->fdRecord = 0;
  zc->fdErrTerminated = 0;
  if (zc->model != nullptr && zc->model->nL2Norms > 0) fixConeVarBoundSigns(zc);
  initThreading(zc, &zc->threadSetupDone);
  openBlasLibrary(zc, &zc->blasSelection, zc->options.blasoptionlib, &zc->blasSetUp, &zc->blasTable);
}

void measureCurrentPoint(ZV_context *zc, bool evaluated) {
  zc->absFeasError = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  // The scale is fixed at the first point measured and kept afterwards, so that later points are
  // judged by the same tolerance. With a first error of 50, a feastol of 1e-6 and an absolute
  // tolerance of 1e-3, the limit is 5e-5; a first error of 5000 would give 5e-3, and the absolute
  // 1e-3 applies instead.
  if (zc->feasScaleSet == 0) {
    zc->feasErrorScale = evaluated ? std::max(1.0, zc->absFeasError) : 1.0;
    zc->feasScaleSet = 1;
  }
  zc->absFeasTol = std::min(zc->feasErrorScale * zc->resolvedFeastol, zc->resolvedFeastolAbs);
  zc->pointIsFeasible = checkFeasibility(zc, zc->app_x, zc->app_c, zc->absFeasError, zc->absFeasTol);
}

// Returns 1 when the bounds are usable and 0 at the first bad item, with returnCode set to -514
// for complementarity or variable bounds and -513 for constraint bounds.
int checkBoundRange(ZV_context *zc, double *xLo, const double *xUp, const double *cLo, const double *cUp) {
  if (checkCompConsFeasible(zc, xLo) == 0) {
    zc->returnCode = -514;
    return 0;
  }
  for (int j = 0; j < zc->app_n; ++j) {
    if (checkItemRange(zc, "variable", 'x', zc->app_xNames, j, xLo[j], xUp[j], -514) != 0) return 0;
  }
  for (int i = 0; i < zc->app_m; ++i) {
    if (checkItemRange(zc, "constraint", 'c', zc->app_cNames, i, cLo[i], cUp[i], -513) != 0) return 0;
  }
  return 1;
}

int checkEarlyExit(ZV_context *zc, bool report) {
  const SolverOptions &o = zc->options;
  const bool maximise = zc->objGoal == 1;
  const bool reached = maximise ? zc->app_f >= o.fstopval : o.fstopval >= zc->app_f;
  // The target counts only at a feasible point and only if its size is below objrange, so an
  // fstopval at or beyond objrange switches the test off. Minimising with fstopval 10, a feasible
  // objective of 9.5 ends the solve with code 0.
  if (zc->pointIsFeasible != 0 && o.objrange > std::fabs(o.fstopval) && reached) {
    zc->fstopvalReached = 1;
    zc->terminationFlag = 1;
    zc->solveState = SOLVE_STATE_DONE;
    zc->returnCode = 0;
    if (report) {
      logMessage(zc, "EXIT: Satisfactory solution found.\n");
      logMessage(zc, maximise ? "      The solution estimate is feasible with objective >= %e\n"
                              : "      The solution estimate is feasible with objective <= %e\n",
                 o.fstopval);
    }
    return 1;
  }
  // The target is tested first, so a point that meets it on the last allowed evaluation still
  // returns 0. A maxfevals of zero or less sets no limit.
  if (o.maxfevals > 0 && zc->nFCEvals >= o.maxfevals) return endAtLimit(zc, report, "Function evaluation", -402, -412);
  return checkTimeLimit(zc, report);
}

bool timeLimitReached(const ZV_context *zc) {
  // A run clone's time is its owner's, tested before each evaluation.
  if (zc->inSolve == 0 || zc->timers == nullptr || isRunClone(zc)) return false;
  // The tighter of the two options applies: with maxtime 100 and maxtime_real 60, the solve ends
  // at 60 seconds.
  return timerElapsed(zc->timers, 0) >= std::min(zc->options.maxtime, zc->options.maxtime_real);
}

int checkTimeLimit(ZV_context *zc, bool report) {
  return timeLimitReached(zc) ? endAtLimit(zc, report, "Time", -401, -411) : 0;
}

int solveLoadedProblem(ZV_context *zc, const SolveCallArgs &args, bool timersStarted) {
  if (zc->stickyError == 1 || zc->problemLoaded == 0 || zc->solveState != SOLVE_STATE_READY) {
    zc->returnCode = -515;
    return -515;
  }
  // A caller that has started the timers itself passes true, so the time it has already used
  // counts towards the limits.
  if (!timersStarted && zc->timers != nullptr) {
    zc->timers->wallTotal[0] = 0.0f;
    zc->timers->cpuTotal[0] = 0.0f;
    timerStart(zc->timers, 0);
    cpuTimerStart(zc->timers, 0);
  }
  // ZVL_solve has C linkage, so no exception may pass through it. Failures thrown anywhere along
  // the road become a return code here, and the objective is still written.
  try {
    return solveRoad(zc, args);
  } catch (...) {
    const int rc = recordFailure(zc, kSolveName);
    writeObjective(zc, args.obj);
    zc->inSolve = 0;
    return rc;
  }
}

extern "C" {

ZV_API int ZVL_solve(ZV_context_ptr zc, double *x, double *lambda, int evalStatus, double *obj, double *c,
                     double *objGrad, double *jac, double *hess, double *hessVector, void *userParams) {
  // The pointer has to be checked before the lock, which works on the context itself. The lock is
  // then held until the solve returns.
  if (checkContextPointer(zc, 0, kSolveName) != 0) return -516;
  const ContextLock lock(zc, ContextLock::Busy::Refuse);
  if (!lock.held()) return refuseLock(lock, zc, kSolveName);
  if (refuseStaleModel(zc, kSolveName)) return -515;
  const SolveCallArgs args{x, lambda, evalStatus, obj, c, objGrad, jac, hess, hessVector, userParams};
  return solveLoadedProblem(zc, args, false);
}

ZV_API int ZVL_restart(ZV_context_ptr zc, const double *x0, const double *lambda0) {
  if (checkContextPointer(zc, 0, "ZVL_restart") != 0) return -516;
  if (zc->stickyError == 1 || zc->problemLoaded == 0) return -515;
  const ContextLock lock(zc);
  if (!lock.held()) return refuseReentrantCall(zc, "ZVL_restart");
  openLogFile(zc);
  if (zc->options.debug == 2) logMessage(zc, "--- Debug: entered ZVL_restart, status=%d\n", zc->solveState);
  if (x0 != nullptr) {
    std::copy(x0, x0 + zc->app_n, zc->app_x);
    zc->primalInitMissing = 0;
  } else {
    // app_x keeps its old values. The flag makes solveRoad compute a start point, unless the model
    // has integer variables.
    zc->primalInitMissing = 1;
  }
  // The multipliers cover variables and constraints together: 3 variables and 2 constraints take 5
  // entries. Without lambda0 they restart from zero and not from the last solution.
  const int64_t nl = static_cast<int64_t>(zc->app_n) + zc->app_m;
  if (lambda0 != nullptr) {
    std::copy(lambda0, lambda0 + nl, zc->app_l);
  } else {
    std::fill(zc->app_l, zc->app_l + nl, 0.0);
  }
  zc->inSolve = 0;
  zc->quietSolve = 0;
  zc->presolveStage = 0;
  zc->presolveDone = 0;
  zc->solveState = SOLVE_STATE_READY;
  zc->transformState = 0;
  // The old algorithm work is not freed here; this flag makes the next solveRoad release it before
  // it starts.
  zc->subproblemMode = 1;
  return 0;
}

}  // extern "C"
