// The MINLP object's life: creation with its working copies of the bounds,
// MINLPrun's dispatch on its state with the start (start-point values,
// their check, first derivatives, the hand-over of mip_method 1 to the
// task-based branch and bound, then the GUB rows, cut statistics and
// root-derived rows of the classic methods), and the release. Outcomes of
// MINLPrun: the engine's code for method 1, -502 for a start point that
// cannot be evaluated, -600 for a call after the end, else the code of the
// root states and the method.
#include "minlp/classic/solver_lifecycle.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "cuts/cut_drivers.h"
#include "cuts/family_stats.h"
#include "cuts/linear_row_store.h"
#include "eval/dispatchers.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "cuts/knapsack_work.h"
#include "minlp/classic/gub_rows.h"
#include "minlp/classic/heur_search.h"
#include "minlp/classic/hqg.h"
#include "minlp/classic/misqp.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/standard_bb.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/tree.h"
#include "minlp/driver/nlpbb_driver.h"
#include "output/message.h"

namespace {

// Carries one mixed-integer solve from allocation to release. The run loop dispatches on nState:
// each step either stores the next state and gives no value, or gives the code that ends the call.
// The start step evaluates the functions and derivatives, then hands method 1 to its own engine,
// sends method 3 straight to method creation, or prepares the GUB set and derived rows that the
// root states use. The context shares the GUB set and the debug file with the object, so release
// has to clear both there.
constexpr int kEvaluationError = -502;
constexpr int kInternalError = -600;
constexpr int kMethodTaskBranchAndBound = 1;
constexpr int kMethodMisqp = 3;
constexpr int kDebugAll = 1;
constexpr char kDebugLogName[] = "zdbg_mip.log";
constexpr char kGubDumpTitle[] = "GUBs in the application";

// Moves the solver to the failed state, so that a later MINLPrun call is answered with -600, and
// passes the code through for use in a return statement.
int fail(MINLPsolver *solver, int code) {
  solver->nState = kMinlpStateFailed;
  return code;
}

// State 2 of the classic methods: the GUB set held by the context, fresh cut
// statistics and the rows derived from the model at the start point.
void prepareClassicRows(MINLPsolver *solver, const double *jac) {
  ZV_context *ctx = solver->pCtx;
  ctx->mipGub = zorvan::GUBdetect(ctx);
  // A second pointer to the context's set, which MINLPfree releases through the context.
  solver->pGub = ctx->mipGub;
  logMessage(ctx, "Zorvan detected %d GUB constraints\n", zorvan::GUBgetCount(ctx->mipGub));
  if (solver->nDebug == kDebugAll) zorvan::GUBdump(solver->fDebug, ctx->mipGub, kGubDumpTitle);
  for (CUTSfamilyStats &record : ctx->cutFamilyStats) CUTSresetFamilyStats(ctx, &record);
  solver->pLincons = LINCONScreate(ctx->app_n, ctx->app_m, ctx);
  // Also decides nUseCutPools, which is passed by address. The root, the heuristics and the
  // release read it later, so this has to run before any of them.
  CUTSderiveAtRoot(ctx, jac, solver->pLincons, solver->nDebug, solver->fDebug, &solver->nUseCutPools);
}

// Nodes share the root's subproblem just when every condition holds: a linear model, a simplex
// choice for the nodes, method 1 or 4, and low cut settings. Knapsack, zero-half and clique cuts
// may be at level 1, but mip_mir 1 or any nonzero mip_liftproject turns sharing off.
bool reuseRootSubproblem(const ZV_context *ctx, int32_t isLinear) {
  const SolverOptions &o = ctx->options;
  const bool simplexNodes = o.mip_lpalg == 3 || o.mip_node_lpalg == 1 || o.mip_node_lpalg == 2;
  const bool method = o.mip_method == 1 || o.mip_method == 4;
  const bool cuts = o.mip_knapsack <= 1 && o.mip_zerohalf <= 1 && o.mip_clique <= 1 && o.mip_mir <= 0 &&
                    o.mip_liftproject == 0;
  return isLinear != 0 && simplexNodes && method && cuts;
}

void openDebugFile(MINLPsolver *solver) {
  ZV_context *ctx = solver->pCtx;
  solver->fDebug = openOutdirFile(ctx, kDebugLogName, 1, 0);
  if (solver->fDebug == nullptr) {
    logMessage(ctx, "*** Could not open '%s' for output.\n", kDebugLogName);
    // A log that cannot be opened turns debugging off rather than ending the solve, so later tests
    // of nDebug do not lead to a null file.
    solver->nDebug = 0;
    return;
  }
  ctx->mipDebugFile = solver->fDebug;
}

}  // namespace

// Builds the object in an order that lets a failed allocation be undone: the braces zero each
// pointer and counter, and the context is stored before anything is allocated, because MINLPfree
// reads it.
MINLPsolver *MINLPcreate(ZV_context *ctx, int32_t isLinear, int32_t isConvex) {
  auto *solver = new (std::nothrow) MINLPsolver{};
  if (solver == nullptr) throw ZvFatalError{-503};
  solver->pCtx = ctx;
  ctx->x0EvalCode = 0;
  solver->nIsLinear = isLinear;
  solver->nIsConvex = isConvex;
  solver->nReuseRootSub = reuseRootSubproblem(ctx, isLinear) ? 1 : 0;
  // Starts at the worst value for the sense, -DBL_MAX when objGoal is 1 (maximising).
  solver->dIncumbentObj = ctx->objGoal == 1 ? -DBL_MAX : DBL_MAX;
  const int32_t n = ctx->app_n;
  const int32_t m = ctx->app_m;
  try {
    // The extra element keeps each request nonzero even for n or m of 0. With n = 3 and m = 2, the
    // point gets 4 doubles and the multipliers 6. Widening before the sum keeps it clear of 32-bit
    // overflow.
    allocDoubles(ctx, &solver->pIncumbentX, static_cast<uint64_t>(n) + 1);
    allocDoubles(ctx, &solver->pIncumbentLambda, static_cast<uint64_t>(n) + static_cast<uint64_t>(m) + 1);
    allocDoubles(ctx, &solver->pIncumbentC, static_cast<uint64_t>(m) + 1);
    allocDoubles(ctx, &solver->pRootX, static_cast<uint64_t>(n) + 1);
    allocDoubles(ctx, &solver->pXLoBnds, static_cast<uint64_t>(n) + 1);
    allocDoubles(ctx, &solver->pXUpBnds, static_cast<uint64_t>(n) + 1);
  } catch (...) {
    // Frees whatever was allocated so far, then lets the original exception go on to the caller.
    MINLPfree(solver);
    throw;
  }
  // Working copies, so that changes to the node bounds leave the application's own bounds as they
  // were.
  std::copy(ctx->app_xLoBnds, ctx->app_xLoBnds + n, solver->pXLoBnds);
  std::copy(ctx->app_xUpBnds, ctx->app_xUpBnds + n, solver->pXUpBnds);
  // A model without a type array has no integer or binary variables, and both counts stay 0.
  for (int32_t j = 0; j < n && ctx->app_xType != nullptr; ++j) {
    if (ctx->app_xType[j] == ZVL_VARTYPE_INTEGER) solver->nNumIntVars += 1;
    if (ctx->app_xType[j] == ZVL_VARTYPE_BINARY) solver->nNumBinVars += 1;
  }
  solver->nDebug = ctx->options.mip_debug;
  if (solver->nDebug > 0) openDebugFile(solver);
  return solver;
}

namespace {

// States 0 to 2: the start point's values, their check and its first
// derivatives, the hand-over of method 1, then the classic rows.
MINLPstateResult runStart(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  const int method = ctx->options.mip_method;
  const EvalArrays arrays{a.x, a.lambda, a.obj, a.c, a.objGrad, a.jac, a.hess, a.hessVector};
  switch (solver->nState) {
    case kMinlpStateStart: {
      // The state advances before the evaluation, so a return from inside this case leaves the
      // solver at the start-point check, not at the start.
      solver->nState = kMinlpStateCheckStart;
      if (method != kMethodMisqp) {
        const int rc = ZvEvaluateAppFC(ctx, arrays, ctx->runControl, 0);
        ctx->x0EvalCode = rc;
        // An evaluation error does not return here: it is kept in x0EvalCode and falls through to
        // the check below, which logs it and fails with -502. Other nonzero codes leave at once.
        if (rc != 0 && rc != kEvaluationError) return ctx->returnCode;
      }
    }
      [[fallthrough]];
    case kMinlpStateCheckStart:
      // Method 3 skips this check, as it skips the evaluations before and after it.
      if (method != kMethodMisqp && (a.evalStatus != 0 || ctx->x0EvalCode != 0)) {
        logMessage(ctx, "ERROR: Could not evaluate objective or constraints at the initial point.\n");
        logMessage(ctx, "       Please choose an initial point where all functions are defined.\n");
        return fail(solver, kEvaluationError);
      }
      solver->nState = kMinlpStateDerivatives;
      [[fallthrough]];
    default:
      if (method != kMethodMisqp) {
        const int rc = evalFCGAApp(ctx, arrays, ctx->runControl, 0, 0);
        // Only an evaluation error lets the run go on without full derivatives; any other failure
        // returns the context's code.
        if (rc != 0 && ctx->returnCode != kEvaluationError) return ctx->returnCode;
        if (rc != 0 && ctx->leastSquares == 0) {
          if (ctx->options.eval_fcga == 0) {
            // Clears leftovers of the failed evaluation before the linear part of the derivatives
            // is filled in. Least-squares models skip this fallback.
            std::fill(a.objGrad, a.objGrad + ctx->app_n, 0.0);
            std::fill(a.jac, a.jac + ctx->app_nnzJ, 0.0);
          }
          evalLinearGA(ctx->model->linear, a.objGrad, a.jac);
        }
      }
      // The engine's code is the result of the whole run, so neither the classic rows nor a tree
      // is made for method 1.
      if (method == kMethodTaskBranchAndBound) return zorvan::solve_nlpbb(ctx);
      if (method != kMethodMisqp) prepareClassicRows(solver, a.jac);
      // Method 3 jumps from state 2 to 8, passing over the root relaxation and the start
      // heuristics.
      solver->nState = method == kMethodMisqp ? kMinlpStateMethodCreate : kMinlpStateTree;
      return std::nullopt;
  }
}

}  // namespace

int MINLPrun(MINLPsolver *solver, double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad,
             double *jac, double *hess, double *hessVector, void *userParams) {
  ZV_context *ctx = solver->pCtx;
  const MINLPrunArgs a{x, lambda, evalStatus, obj, c, objGrad, jac, hess, hessVector, userParams};
  for (;;) {
    MINLPstateResult result;
    switch (solver->nState) {
      case kMinlpStateStart:
      case kMinlpStateCheckStart:
      case kMinlpStateDerivatives:
        result = runStart(solver, a);
        break;
      case kMinlpStateTree:
        result = MINLProotSetup(solver, a);
        break;
      case kMinlpStateRootSolve:
        result = MINLProotSolve(solver, a);
        break;
      case kMinlpStateIntegralRoot:
        result = MINLPintegralRootSetup(solver, a);
        break;
      case kMinlpStateIntegralRootSolve:
        result = MINLPintegralRootSolve(solver, a);
        break;
      case kMinlpStateHeuristics:
        result = MINLPstartHeuristics(solver, a);
        break;
      case kMinlpStateMethodCreate:
        result = MINLPcreateMethod(solver, a);
        break;
      case kMinlpStateMethodRun:
        // The result is dereferenced without a test, so MINLPrunMethod must give a value on every
        // path.
        return *MINLPrunMethod(solver, a);
      case kMinlpStateFinished:
      case kMinlpStateFailed:
        logMessage(ctx, "*** ERROR Cannot call MINLPrun when state is %d\n", solver->nState);
        return fail(solver, kInternalError);
      default:
        logMessage(ctx, "*** Reached unknown state %d  <MINLPrun>.\n", solver->nState);
        return fail(solver, kInternalError);
    }
    // Tests whether a value is present, not what it is: a code of 0 ends the run too, while no
    // value loops on to the next state.
    if (result) return *result;
  }
}

int32_t MINLPgetReuseRootSub(const MINLPsolver *solver) { return solver->nReuseRootSub; }

int32_t MINLPgetUseCutPools(const MINLPsolver *solver) { return solver->nUseCutPools; }

// Releases in dependency order: the results are written while the tree and incumbent still exist,
// and the method objects go before the pseudo-costs, tree, rows and bounds they borrow. It also
// serves a partly built object from MINLPcreate.
void MINLPfree(MINLPsolver *solver) {
  if (solver == nullptr) return;
  ZV_context *ctx = solver->pCtx;
  const int method = ctx->options.mip_method;
  if (solver->pTree != nullptr) MINLPupdateContextStats(solver, nullptr);
  BBfree(solver->pBB, ctx);
  HQGfree(solver->pHQG, ctx);
  MISQPfree(solver->pMISQP);
  PSEUDOfree(solver->pPseudo, ctx);
  HEURfree(solver->pHeur, solver->nUseCutPools);
  CUTSfreeTreeKnapsackWork(ctx);
  if (solver->pTree != nullptr) {
    TREEfree(solver->pTree, solver->nUseCutPools);
  } else if (method != kMethodTaskBranchAndBound && method != kMethodMisqp) {
    // A classic run that ended before its tree still reports its own counts,
    // not the previous solve's.
    ctx->mipNumNodes = 0;
    // Methods 1 and 3 are excluded because they run without this tree, and their counts must not
    // be overwritten.
    ctx->mipNumSolves = solver->nNumSolves;
  }
  for (double **array : {&solver->pIncumbentX, &solver->pIncumbentLambda, &solver->pIncumbentC, &solver->pRootX,
                         &solver->pXLoBnds, &solver->pXUpBnds}) {
    freeDoubles(array);
  }
  if (solver->pLincons != nullptr) LINCONSfree(solver->pLincons);
  zorvan::GUBfree(&ctx->mipGub);
  if (solver->fDebug != nullptr) {
    std::fclose(solver->fDebug);
    // Clears the context's pointer only if it is this very file, so no closed handle stays behind
    // and another file is not dropped.
    if (ctx->mipDebugFile == solver->fDebug) ctx->mipDebugFile = nullptr;
  }
  delete solver;
}
