// The mixed-integer solve road: checks, start point and its evaluation,
// presolve classification, AUTO MIP options, then the tuner or the MINLP
// object's run; the result mapped and copied to the caller. Every failure
// thrown inside it ends the solve: out of memory and the other fatal codes
// with their code, anything else with -600; the in-solve flag is cleared,
// the solve finished and the MINLP object released on every way out.
#include "minlp/driver/mip_solve_road.h"

#include <algorithm>
#include <cfloat>
#include <exception>
#include <new>

#include "context/call_checks.h"
#include "context/context.h"
#include "context/fatal_error.h"
#include "eval/dispatchers.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/intvar_strategy.h"
#include "minlp/driver/mip_auto_options.h"
#include "minlp/driver/mip_final_stats.h"
#include "minlp/driver/mip_problem_class.h"
#include "options/option_resolve.h"
#include "options/param_access.h"
#include "output/json_report.h"
#include "output/message.h"
#include "output/problem_characteristics.h"
#include "presolve/presolve_driver.h"
#include "solve/array_utils.h"
#include "solve/iterates.h"
#include "solve/solve_road.h"
#include "solve/start_point.h"
#include "solve/start_point_eval.h"

namespace zorvan {

namespace {

constexpr int kNotPending = -515;
constexpr int kInternalError = -600;
constexpr int kOutOfMemory = -503;
constexpr int kStickyFailure = -505;
constexpr int kMethodTaskBranchAndBound = 1;
constexpr int kMethodMisqp = 3;
constexpr int kNearOptimal = -100;
constexpr int kMisqpFeasible = -403, kMisqpNoFeasible = -413;
constexpr int kPresolveDone = 1;
constexpr int kStartPointMode = 3;
// The improvement tolerances of the classic incumbent when opttol_abs /
// opttol are automatic (negative): a negative tolerance would let a worse
// point replace the incumbent, and a zero one takes an equal point as an
// improvement, so the hybrid method would re-queue a node whose assignment
// comes back unimproved without end.
constexpr double kAutoImproveTolAbs = 1e-6;
constexpr double kAutoImproveTolRel = 1e-6;

int end_solve(ZV_context *zc, int code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  zc->inSolve = 0;
  return code;
}

// The MINLP object and a reformulation object the failed run still held.
void release_solver(ZV_context *zc) {
  MINLPsolver *solver = zc->mipSolver;
  zc->mipSolver = nullptr;
  MINLPfree(solver);
  releaseIntvarObject(zc);
}

void copy_out(const ZV_context *zc, const SolveCallArgs &a) {
  copyResult(zc->app_x, zc->app_n, a.x);
  copyResult(zc->app_l, int64_t{zc->app_n} + zc->app_m, a.lambda);
  if (a.obj != nullptr) *a.obj = zc->app_f;
}

void reset_results(ZV_context *zc) {
  zc->nIters = zc->nFCEvals = zc->nGAEvals = zc->nHEvals = zc->nHVEvals = 0;
  zc->nLPSolves = zc->nLPIters = zc->nTotalEvals = 0;
  zc->mipAbsGap = zc->mipRelGap = zc->mipIncumbentObj = DBL_MAX;
  zc->mipRelaxBound = DBL_MAX;
  zc->mipIncumbentFound = 0;
  zc->mipNumNodes = zc->mipNumSolves = 0;
}

// Steps 18 to 22: the start point's values, the presolve evaluation and the
// classification. 0 to go on, else the code that ends the solve.
int evaluate_and_presolve(ZV_context *zc, int linear, int &convex) {
  SolverOptions &o = zc->options;
  const EvalArraySet set = getEvalArrays(zc);
  zc->x0EvalCode = evalCode(ZvEvaluateFC(zc, set, zc->runControl, 1, 0, 0));
  if (zc->x0EvalCode == 0) zc->pointEvalStage = 1;
  zc->x0Objective = zc->app_f;
  measureCurrentPoint(zc, zc->x0EvalCode == 0);
  allocIterateRecords(zc);
  if (o.tuner != ZV_TUNER_ON) resolvePresolveOptions(zc, linear);
  const bool misqpLike = o.mip_method == kMethodMisqp || o.mip_relaxable == 0;
  if (misqpLike || ((o.mip_method == 0 || o.mip_method == 1) && o.presolve != 0)) {
    zc->presolveStage = 2;
    const int doFC = zc->pointEvalStage == 0 ? 1 : 0;
    if (evalCode(evalFCGA(zc, set, zc->runControl, 1, 0, doFC, 0)) < 0) {
      if (zc->returnCode == -402 || zc->returnCode == -412) return zc->returnCode;
      logMessage(zc, "WARNING: Evaluation error in Zorvan presolver.\n");
      logMessage(zc, "         No presolve will be applied.\n");
      o.presolve = 0;
    } else {
      zc->pointEvalStage = 3;
    }
  }
  zc->presolveStage = 4;
  const int presolve = o.presolve;
  if (o.mip_method == 2 || linear == 0) o.presolve = 0;
  const int rc = presolveAnalyze(zc);
  o.presolve = presolve;
  if (rc == kPresolveDone) {
    // The sizes the presolve data covers: a warm-started clone takes the
    // constraints from lastSolveM on as added since.
    zc->lastSolveN = zc->app_n;
    zc->lastSolveM = zc->app_m;
  }
  if (zc->jsonReport != nullptr) jsonAddPresolvedModel(zc);
  if (zc->pre_convexity == 1) convex = 1;
  return rc == kPresolveDone ? 0 : rc;
}

void print_problem_summary(ZV_context *zc) {
  printProblemCharacteristics(zc);
  if (MINLPcountIntVars(zc) == 0) {
    logMessage(zc, "WARNING: MINLP solver invoked, but the problem has no integer variables.\n");
  }
  logMessage(zc, "\n");
}

// Step 28 for MISQP: a finished run (0 or -100) that did not stop at
// fstopval reports whether it found an integer feasible point.
int map_misqp_result(const ZV_context *zc, int result) {
  if (zc->options.mip_method != kMethodMisqp) return result;
  if ((result == 0 && zc->fstopvalReached == 0) || result == kNearOptimal) {
    return zc->mipIncumbentFound != 0 ? kMisqpFeasible : kMisqpNoFeasible;
  }
  return result;
}

// Step 28 for a failed run: the sticky codes and the incumbent of the
// MINLP object in place of the point.
void map_result(ZV_context *zc, const SolveCallArgs &a, int result) {
  if (result == kStickyFailure || result == kOutOfMemory) zc->stickyError = 1;
  MINLPsolver *solver = zc->mipSolver;
  if (result == 0 || zc->options.mip_method == kMethodMisqp || solver == nullptr) return;
  double obj = zc->app_f;
  if (MINLPgetIncumbent(solver, &obj, zc->app_x, zc->app_l, zc->app_c) == 1) {
    zc->app_f = obj;
    copy_out(zc, a);
  }
}

// Integer and binary variables keep their scale: factor 1, centre 0.
void unit_scaling_for_integers(ZV_context *zc) {
  if (zc->app_xScaleFactors == nullptr && zc->app_xScaleCenters == nullptr) return;
  for (int j = 0; j < zc->app_n && zc->app_xType != nullptr; ++j) {
    if (zc->app_xType[j] != ZVL_VARTYPE_INTEGER && zc->app_xType[j] != ZVL_VARTYPE_BINARY) continue;
    if (zc->app_xScaleFactors != nullptr) zc->app_xScaleFactors[j] = 1.0;
    if (zc->app_xScaleCenters != nullptr) zc->app_xScaleCenters[j] = 0.0;
  }
}

void record_host_settings(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  zc->mipRecorded = {o.mip_method,       o.mip_branchrule,        o.mip_selectrule,       o.mip_rounding,
                     o.mip_root_nlpalg,  o.mip_lpalg,             o.mip_node_nlpalg,      o.mip_root_lpalg,
                     o.mip_node_lpalg,   o.mip_pseudoinit,        o.mip_mir,              o.mip_clique,
                     o.mip_zerohalf,     o.mip_liftproject,       o.mip_knapsack,         o.mip_heuristic_strategy,
                     o.mip_heuristic_feaspump, o.mip_heuristic_mpec, o.mip_heuristic_misqp, o.mip_heuristic_diving,
                     o.mip_heuristic_lns, o.mip_outinterval,      o.mip_gomory,           zc->app_n,
                     zc->app_m,          zc->app_nnzJ};
}

int run_road(ZV_context *zc, const SolveCallArgs &a) {
  SolverOptions &o = zc->options;
  if (zc->integerSolve == 0) return kNotPending;
  if (zc->solveState == SOLVE_STATE_DONE) return SOLVE_STATE_DONE;
  if (zc->solveState != SOLVE_STATE_READY) return kNotPending;
  zc->inSolve = 1;
  zc->returnCode = 0;
  unit_scaling_for_integers(zc);
  // An AUTO (negative) tolerance keeps the value the solve entry resolved:
  // a negative optimality tolerance would never be met.
  if (o.opttol >= 0.0) zc->resolvedOpttol = o.opttol;
  if (o.opttol_abs >= 0.0) zc->resolvedOpttolAbs = o.opttol_abs;
  zc->mipImproveTolAbs = o.opttol_abs < 0.0 ? kAutoImproveTolAbs : o.opttol_abs;
  zc->mipImproveTolRel = o.opttol < 0.0 ? kAutoImproveTolRel : o.opttol;
  const MipProblemFlags flags = mip_problem_flags(zc);
  switch_to_branch_and_bound(zc, flags);
  int convex = flags.convex;
  reset_results(zc);
  setUpSolveRun(zc);
  if (zc->primalInitMissing == 1) {
    logMessage(zc, "No start point provided -- Zorvan computing one.\n\n");
    initialPointInBounds(zc, &zc->msSeed, 1, 0, kStartPointMode, tightLowerBounds(zc), tightUpperBounds(zc),
                         zc->app_x);
    copyResult(zc->app_x, zc->app_n, a.x);
  } else if (zc->resolvedHonorbnds != 0) {
    shift_start_point(zc, zc->app_x);
  }
  if (o.mip_method == kMethodMisqp || o.mip_relaxable == 0) misqp_shift_start_point(zc, zc->app_x);
  if (int rc = runDerivativeCheck(zc)) return end_solve(zc, rc);
  if (zc->model == nullptr) {
    printNoModelEvaluationError(zc);
    return end_solve(zc, kInternalError);
  }
  const int linear = isLinearModel(zc);
  if (int rc = evaluate_and_presolve(zc, linear, convex)) return end_solve(zc, rc);
  record_host_settings(zc);
  if (o.tuner != ZV_TUNER_ON) {
    MINLPresolveAutoOptions(zc, linear, convex);
    warn_nonconvex(zc);
  } else {
    if (zc->quietSolve == 0 && o.outlev > 0) printChangedParams(zc, &o);
    const int code = tunerSolve(zc, a);
    copy_out(zc, a);
    return end_solve(zc, code);
  }
  print_problem_summary(zc);
  zc->mipSolver = MINLPcreate(zc, linear, convex);
  EvalArrays arrays = getAppEvalArrays(zc);
  const int result = map_misqp_result(
      zc, MINLPrun(zc->mipSolver, arrays.x, arrays.lambda, a.evalStatus, arrays.obj, arrays.c, arrays.objGrad,
                   arrays.jac, arrays.hess, arrays.hessVec, a.userParams));
  copy_out(zc, a);
  map_result(zc, a, result);
  end_solve(zc, result);
  if (o.mip_method != kMethodTaskBranchAndBound) {
    printFinalStats(zc, result, zc->app_x, zc->app_l, zc->app_c, a.obj != nullptr ? *a.obj : zc->app_f);
  }
  release_solver(zc);
  if (o.debug == 2) zc->checksumWord = contextChecksum(zc);
  return result;
}

}  // namespace

int mip_solve_run(ZV_context *zc, const SolveCallArgs &args) {
  try {
    return run_road(zc, args);
  } catch (const ZvFatalError &error) {
    if (args.obj != nullptr) *args.obj = zc->app_f;
    zc->fatalCode = error.code;
    release_solver(zc);
    return end_solve(zc, error.code);
  } catch (const std::bad_alloc &) {
    if (args.obj != nullptr) *args.obj = zc->app_f;
    zc->fatalCode = kOutOfMemory;
    release_solver(zc);
    return end_solve(zc, kOutOfMemory);
  } catch (const std::exception &error) {
    logMessage(zc, "ERROR: %s\n", error.what());
    release_solver(zc);
    return end_solve(zc, kInternalError);
  } catch (...) {
    logMessage(zc, "ERROR: The mixed-integer solve stopped on an internal error.\n");
    release_solver(zc);
    return end_solve(zc, kInternalError);
  }
}

}  // namespace zorvan
