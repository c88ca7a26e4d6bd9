// The Clp path of the LP subproblem. Outcomes: the engine-neutral status
// (0 optimal, 1 unbounded, 2 limit, 3 engine exception or other failure, 4
// infeasible) with solution, duals, reduced costs and basis; out of memory
// (also inside Clp) prints "Not enough memory (LP solver)." and raises
// ZvFatalError{-503}. The LP of a MILP node with a Gomory request keeps
// Clp's factorisation and, when optimal, yields Gomory cuts (gomoryDone).
#include "lp/clp_lp_path.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

#include "activeset/active_set_state.h"
#include "activeset/lp/working_set.h"
#include "context/fatal_error.h"
#include "cuts/gomory_cuts.h"
#include "linalg/timers.h"
#include "lp/clp_guard.h"
#include "lp/clp_model.h"
#include "lp/clp_node_rows.h"
#include "lp/clp_solve.h"
#include "lp/lp_debug_log.h"
#include "lp/lp_data_clean.h"
#include "lp/lp_subproblem.h"
#include "output/message.h"
#include "output/model_writer.h"
#include "presolve/presolve_data.h"
#include "zorvan_params.h"

namespace {

constexpr int kMinIterationLimit = 1000;
constexpr int kIterationsPerColumn = 10;
constexpr double kMinSeconds = 0.01;
constexpr double kNodePrimalTol = 1e-10;
constexpr double kDualTol = 1e-8;
constexpr double kLpDualTol = 1e-7;
constexpr int kRelayLogLevel = 4;
constexpr int kSilentLogLevel = -1;
// Clp's problem status 2. After a full load of a linear problem it triggers a retry in
// solveByMode; if it remains, lpStatusFromClp reports the LP as unbounded.
constexpr int kClpDualInfeasible = 2;
constexpr int kKeepFactorisation = 1;  // start/finish option: keep the factorisation

// The model Clp holds, printed through the context's message function.
void printClpModel(ZV_context *zc, const ClpHandle *h) {
  const int32_t ncols = clpcNumberColumns(h), nrows = clpcNumberRows(h);
  const int *starts = clpcGetVectorStarts(h);
  std::vector<int64_t> starts64(static_cast<size_t>(ncols) + 1, 0);
  // Without a matrix there are no starts; the zeros left in starts64 and noLengths then describe
  // columns without entries.
  for (int32_t j = 0; starts != nullptr && j <= ncols; ++j) starts64[j] = starts[j];
  static const int32_t kNoEntries = 0;
  std::vector<int32_t> noLengths(static_cast<size_t>(std::max(ncols, 1)), kNoEntries);
  const int *lengths = clpcGetVectorLengths(h);
  const LpColumnView view{ncols,
                          nrows,
                          starts64.data(),
                          lengths != nullptr ? lengths : noLengths.data(),
                          clpcGetIndices(h),
                          clpcGetElements(h),
                          clpcGetColLower(h),
                          clpcGetColUpper(h),
                          clpcGetRowLower(h),
                          clpcGetRowUpper(h),
                          clpcGetObjCoefficients(h),
                          clpcGetObjSense(h)};
  logMessage(zc, "Clp LP problem:\n");
  printLpSubproblem(zc, view);
}

// The warm start of a loaded LP from the basis array.
void warmStart(ClpHandle *h, const LpEngineArgs &a) {
  for (int32_t j = 0; j < a.ncols; ++j) {
    const int code = clpCodeFromLpStatus(a.basis[j]);
    if (code < 0) continue;
    clpcSetColumnStatus(h, j, code);
    // clpcSetColSolution below overwrites the value that clpcSetColumnStatus moved to the bound,
    // so a.primal must hold the same bound. A column with bounds 2 and 5 and status at upper gets
    // 5 in both places.
    if (code == CLP_STATUS_AT_LOWER) a.primal[j] = a.colLower[j];
    if (code == CLP_STATUS_AT_UPPER) a.primal[j] = a.colUpper[j];
  }
  clpcSetColSolution(h, a.primal);
  for (int32_t i = 0; i < a.nrows; ++i) {
    // Row statuses follow the columns: with 3 columns, row 0 is basis[3].
    const int code = clpCodeFromLpStatus(a.basis[a.ncols + i]);
    if (code >= 0) clpcSetRowStatus(h, i, code);
  }
}

// Outside crossover mode the residual estimate runs last, once the cheaper tests have passed.
// Fewer than ncols active constraints cannot fix a vertex, so the LP then keeps the basis the load
// gave it.
bool wantsWarmStart(ZV_context *zc, const LpEngineArgs &a) {
  if (zc->crossoverMode != 0) return true;
  if (zc->pre_isLinear == 0 || zc->options.strat_warm_start != ZV_STRAT_WARM_START_YES) return false;
  if (zc->primalInitMissing != 0) return false;
  return estimateActiveSetFromResiduals(zc) >= a.ncols;
}

// Brings the LP into the model; a load that fails takes the out-of-memory exit.
void loadByMode(ZV_context *zc, ClpHandle *h, const LpEngineArgs &a, int mode, const int *starts) {
  int rc = 0;
  switch (mode) {
    case LP_LOAD_ALL:
      rc = clpcLoadProblem(h, a.ncols, a.nrows, starts, a.rowIndex, a.values, a.colLower, a.colUpper, a.cost,
                           a.rowLower, a.rowUpper);
      // Only a full load needs this, because it resets the statuses; the change modes keep those
      // of the previous solve as their starting basis.
      if (rc == 0 && wantsWarmStart(zc, a)) warmStart(h, a);
      break;
    case LP_LOAD_COST_AND_COLUMNS:
      clpcChgObjCoefficients(h, a.cost);
      clpcChgColumnLower(h, a.colLower);
      clpcChgColumnUpper(h, a.colUpper);
      break;
    case LP_LOAD_COST: clpcChgObjCoefficients(h, a.cost); break;
    // Any mode not named above sends every part. clpcReplaceMatrix needs the model's own counts,
    // which holds because solveLpClp turns a shape mismatch into LP_LOAD_ALL.
    default:
      clpcChgObjCoefficients(h, a.cost);
      clpcChgRowLower(h, a.rowLower);
      clpcChgRowUpper(h, a.rowUpper);
      clpcChgColumnLower(h, a.colLower);
      clpcChgColumnUpper(h, a.colUpper);
      rc = clpcReplaceMatrix(h, a.ncols, a.nrows, starts, a.rowIndex, a.values);
      break;
  }
  if (rc != 0) lpSolverOutOfMemory(zc, false);
}

// Gomory cuts are taken from the final tableau of a MILP node's LP: the
// solve then keeps Clp's factorisation.
bool gomoryTableauWanted(const ZV_context *zc) {
  return zc->gomoryRequest != 0 && zc->isNodeSubproblem != 0 && zc->linearMipNode != 0 && zc->pre_isLinear != 0;
}

// The caller tests the returned code only for the two exception values; the outcome of the solve
// is read from clpcStatus.
int solveByMode(ZV_context *zc, ClpHandle *h, int mode, bool keepTableau) {
  const bool primal = clpLpUsesPrimal(zc);
  if (mode != LP_LOAD_ALL) return primal ? clpcPrimal(h, 0) : clpcDual(h, 0);
  // The initial solves keep no factorisation.
  const bool simplex = keepTableau && zc->options.bar_maxcrossit >= 1;
  int rc = simplex ? (primal ? clpcPrimal(h, 0) : clpcDual(h, 0))
                   : (primal ? clpcInitialPrimalSolve(h) : clpcInitialDualSolve(h));
  if (rc == kClpNoMemory || rc == kClpException) return rc;
  // A dual infeasible LP may be unbounded or have no feasible point, so the primal simplex runs
  // once more before unboundedFound is set.
  if (zc->pre_isLinear != 0 && clpcStatus(h) == kClpDualInfeasible) {
    rc = clpcInitialPrimalSolve(h);
    if (rc == kClpNoMemory || rc == kClpException) return rc;
    if (clpcStatus(h) == kClpDualInfeasible) zc->activeSetState->lp.unboundedFound = 1;
  }
  // Reached only after a full load whose solves raised no exception; an exception returns earlier
  // and leaves the reload request as it was.
  zc->activeSetState->lpReload = 0;
  return rc;
}

}  // namespace

void lpSolverOutOfMemory(ZV_context *zc, bool printed) {
  if (!printed && zc->options.outlev > 0) logMessage(zc, "Not enough memory (LP solver).\n");
  // Both fields are stored before the throw, so they are set for whoever catches it. Inside a
  // guarded Clp call, clpGuarded turns this error into the out-of-memory result.
  zc->returnCode = -503;
  zc->solveState = SOLVE_STATE_DONE;
  throw ZvFatalError{-503};
}

bool clpLpUsesPrimal(const ZV_context *zc) {
  if (zc->options.act_lpalg == ZV_ACT_LPALG_PRIMAL) return true;
  // act_lpalg is read from the given context, but lp_algorithm from the root; a context without a
  // root counts as its own.
  const ZV_context *root = zc->rootContext != nullptr ? zc->rootContext : zc;
  return root->pre_isLinear != 0 && root->options.lp_algorithm == ZV_LP_ALG_PRIMALSIMPLEX;
}

void clpColumnStarts(ZV_context *zc, int32_t ncols, const int64_t *starts, int32_t *starts32) {
  // Runs through entry ncols, the end of the last column, so starts32 needs room for ncols + 1
  // values. A start of 2147483647 still fits; 2147483648 leaves through the exit.
  for (int32_t j = 0; j <= ncols; ++j) {
    if (starts[j] > INT_MAX) lpSolverOutOfMemory(zc, false);
    starts32[j] = static_cast<int32_t>(starts[j]);
  }
}

int clpLpIterationLimit(const ZV_context *zc, int32_t ncols) {
  // A positive option is taken as it is, even below 1000. Otherwise 50 columns give max(1000, 500)
  // = 1000 and 200 columns give 2000.
  if (zc->options.simplex_maxit > 0) return zc->options.simplex_maxit;
  return std::max(kMinIterationLimit, kIterationsPerColumn * ncols);
}

double clpLpSecondsLeft(const ZV_context *zc) {
  const double limit = std::min(zc->options.maxtime, zc->options.maxtime_real);
  const double elapsed = zc->timers != nullptr ? timerElapsed(zc->timers, 0) : 0.0;
  // The floor matters once the time is used up: clpcSetMaximumSeconds takes a negative value as no
  // limit. With limits 100 and 60 and 61 seconds elapsed, the result is 0.01, not -1.
  return std::max(kMinSeconds, limit - elapsed);
}

// Any code outside 0 to 3 counts as a failure.
int32_t lpStatusFromClp(int clpStatus) {
  switch (clpStatus) {
    case 0: return LP_STATUS_OPTIMAL;
    case 1: return LP_STATUS_INFEASIBLE;
    case 2: return LP_STATUS_UNBOUNDED;
    case 3: return LP_STATUS_LIMIT;
    default: return LP_STATUS_FAILED;
  }
}

// A fixed column has equal bounds, so it is reported at its lower one. Free columns and the -1 of
// a model without statuses fall to the default and read as basic.
int32_t lpColumnStatusFromClp(int code) {
  switch (code) {
    case CLP_STATUS_AT_UPPER: return LP_BASIS_AT_UPPER;
    case CLP_STATUS_AT_LOWER:
    case CLP_STATUS_FIXED: return LP_BASIS_AT_LOWER;
    case CLP_STATUS_SUPERBASIC: return LP_BASIS_SUPERBASIC;
    default: return LP_BASIS_BASIC;
  }
}

// For a row the result tells only whether it sits at a bound; which bound is not kept, and
// superbasic counts as basic here.
int32_t lpRowStatusFromClp(int code) {
  switch (code) {
    case CLP_STATUS_AT_UPPER:
    case CLP_STATUS_AT_LOWER:
    case CLP_STATUS_FIXED: return LP_BASIS_AT_LOWER;
    default: return LP_BASIS_BASIC;
  }
}

// Superbasic has no code here: warmStart skips the -1 and leaves the status the load set.
int clpCodeFromLpStatus(int32_t status) {
  switch (status) {
    case LP_BASIS_AT_LOWER: return CLP_STATUS_AT_LOWER;
    case LP_BASIS_AT_UPPER: return CLP_STATUS_AT_UPPER;
    case LP_BASIS_BASIC: return CLP_STATUS_BASIC;
    default: return -1;
  }
}

void relayClpMessage(ClpHandle *handle, const char *text, ZV_context *context) {
  (void)handle;
  // The text is passed as an argument, so percent signs in Clp's line are not read as formats.
  logMessage(context, "ZVCLP: %s\n", text);
}

void solveLpClp(ZV_context *zc, const LpEngineArgs &a) {
  // The handle stays in the context between calls, so a later change mode can start from the basis
  // of the last solve.
  if (zc->lpClpHandle == nullptr) {
    zc->lpClpHandle = clpcNewModel();
    if (zc->lpClpHandle == nullptr) lpSolverOutOfMemory(zc, false);
  }
  ClpHandle *h = zc->lpClpHandle;
  // Cleaning edits the arrays in place, so it must come before any part of the LP reaches Clp.
  cleanLpData(zc, a.ncols, a.nrows, a.nnz, a.cost, a.values, a.colLower, a.colUpper, a.rowLower, a.rowUpper);
  const bool nodeRowsAdded = clpNodeRowsAdded(zc, h, a);
  int32_t *starts = zc->activeSetState->lp.starts32;
  clpColumnStarts(zc, a.ncols, a.colStarts, starts);
  // The hook's result is discarded: a return code from it does not stop the solve.
  if (zc->lpEngineHook != nullptr) (void)zc->lpEngineHook(zc, nullptr, nullptr, zc->lpEngineHookUserParams);
  const bool relay = (zc->options.outlev_internal & ZV_OUTLEV_INTERNAL_CLP_LOGS) != 0;
  if (relay) {
    clpcSetMessageCallback(h, relayClpMessage, zc);
    clpcSetLogLevel(h, kRelayLogLevel);
  } else {
    // The level is set on each call because the default handler put back after a relayed solve
    // keeps the relay level.
    clpcSetLogLevel(h, kSilentLogLevel);
  }
  clpcSetMaximumIterations(h, clpLpIterationLimit(zc, a.ncols));
  // Clp counts the limit from this call, so the remaining time is worked out anew for each solve.
  clpcSetMaximumSeconds(h, clpLpSecondsLeft(zc));
  const bool node = mixedIntegerSubcontext(zc);
  // A node LP is solved to 1e-10 or tighter: an option of 1e-6 becomes 1e-10, while 1e-12 stays.
  clpcSetPrimalTolerance(h, node ? std::min(zc->options.act_lpfeastol, kNodePrimalTol) : zc->options.act_lpfeastol);
  clpcSetDualTolerance(h, zc->pre_isLinear != 0 && !node ? kLpDualTol : kDualTol);
  // Changes are sent only to a model of the LP's shape; any other is loaded
  // whole. A node LP that gained rows gets them first when every part is sent.
  int mode = a.loadMode;
  // Must precede the shape check: a model of 5 rows for an LP of 7 would otherwise be loaded whole
  // and lose its basis.
  if (mode == LP_LOAD_CHANGE_ALL && nodeRowsAdded) clpAddNodeRows(zc, h, a);
  if (clpcNumberColumns(h) != a.ncols || clpcNumberRows(h) != a.nrows) mode = LP_LOAD_ALL;
  loadByMode(zc, h, a, mode, starts);
  const bool keepTableau = gomoryTableauWanted(zc);
  if (keepTableau) clpcSetStartFinishOptions(h, kKeepFactorisation);
  if ((zc->options.outlev_internal & ZV_OUTLEV_INTERNAL_CLP_PROB) != 0) printClpModel(zc, h);
  const int rc = solveByMode(zc, h, mode, keepTableau);
  // Done before the result is examined, so the relay is gone on the failure paths too.
  if (relay) clpcClearMessageCallback(h);
  if (rc == kClpNoMemory) {
    if (zc->options.outlev > 0) logMessage(zc, "Not enough memory (LP solver).\n");
    lpSolverOutOfMemory(zc, true);
  }
  if (rc == kClpException) {
    // The model's state after an exception is unknown, so it is replaced by an empty one and a
    // reload is requested. h dangles from here on. Duals, reduced costs and basis keep what the
    // caller had in them.
    clpcDeleteModel(zc->lpClpHandle);
    zc->lpClpHandle = clpcNewModel();
    if (zc->lpClpHandle == nullptr) lpSolverOutOfMemory(zc, false);
    zc->activeSetState->lpReload = 1;
    *a.status = LP_STATUS_FAILED;
    *a.objValue = 0.0;
    *a.iterations = 0;
    // The caller's primal array must hold ncols + nrows + 1 values, 6 for 3 columns and 2 rows,
    // although a normal return writes only ncols. The 64-bit sum cannot overflow.
    std::fill(a.primal, a.primal + int64_t{a.ncols} + a.nrows + 1, 0.0);
    if (zc->options.outlev > 0) lpDebugLine(zc, AS_DEBUG_LP, "ERROR: Exception in LP solve.\n");
    return;
  }
  *a.status = lpStatusFromClp(clpcStatus(h));
  if (*a.status == LP_STATUS_INFEASIBLE) lpDebugLine(zc, AS_DEBUG_SUMMARY, "***LP subproblem is infeasible!\n");
  // A failed status does not return here: whatever Clp holds is still copied out below. An
  // infeasible LP gets this line as well as the one above.
  if (*a.status != LP_STATUS_OPTIMAL && zc->options.outlev > 0) {
    lpDebugLine(zc, AS_DEBUG_LP, "Error in LP solve: status=%d\n", *a.status);
  }
  *a.iterations = clpcNumberIterations(h);
  *a.objValue = clpcObjectiveValue(h);
  // These arrays belong to the model and may change with the next load or solve, hence the copies.
  const double *x = clpcPrimalColumnSolution(h), *dj = clpcDualColumnSolution(h), *pi = clpcDualRowSolution(h);
  std::copy(x, x + a.ncols, a.primal);
  std::copy(dj, dj + a.ncols, a.reducedCosts);
  std::copy(pi, pi + a.nrows, a.duals);
  // The basis written here can serve as the input of a later warm start.
  for (int32_t j = 0; j < a.ncols; ++j) a.basis[j] = lpColumnStatusFromClp(clpcGetColumnStatus(h, j));
  for (int32_t i = 0; i < a.nrows; ++i) a.basis[a.ncols + i] = lpRowStatusFromClp(clpcGetRowStatus(h, i));
  // After a solve that is not optimal the options stay set.
  if (keepTableau && clpcStatus(h) == 0 && a.nrows > 0) {
    // The cuts are made before anything else touches the model, while the factorisation of this
    // solve is still kept.
    zc->gomoryDone = CUTSaddGomory(zc);
    clpcSetStartFinishOptions(h, 0);
  }
}
