// The Clp path of the multiplier LP: tight tolerances, the initial primal or
// dual solve on lp2ClpHandle. Outcomes: an LpEngineStatus (3 after an
// engine exception); out of memory takes the LP engines' exit (-503).
#include "lp/multiplier_lp_clp.h"

#include <algorithm>

#include "activeset/active_set_state.h"
#include "lp/clp_guard.h"
#include "lp/clp_handle.h"
#include "lp/clp_lp_path.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "lp/lp_debug_log.h"
#include "lp/lp_subproblem.h"

namespace {

// Solves one multiplier LP from scratch on a Clp model that the context keeps between calls.
// Limits and tolerances are set on each call, the whole LP is loaded, and the primal values are
// copied into lp.solution. The model is created on first use and replaced by an empty one after an
// engine exception, so a later call finds a usable handle.
constexpr double kTolerance = 1e-10;
constexpr int kSilentLogLevel = -1;

bool debugLines(const ZV_context *zc) { return zc->options.outlev > 0; }

}  // namespace

int32_t solveMultiplierLpClp(ZV_context *zc, MultiplierLpData &lp, int iterationLimit) {
  std::vector<int32_t> starts32(static_cast<size_t>(lp.ncols) + 1);
  clpColumnStarts(zc, lp.ncols, lp.starts.data(), starts32.data());
  if (zc->lp2ClpHandle == nullptr) {
    zc->lp2ClpHandle = clpcNewModel();
    if (zc->lp2ClpHandle == nullptr) lpSolverOutOfMemory(zc, false);
  }
  ClpHandle *h = zc->lp2ClpHandle;
  clpcSetLogLevel(h, kSilentLogLevel);
  clpcSetMaximumIterations(h, iterationLimit);
  clpcSetPrimalTolerance(h, kTolerance);
  clpcSetDualTolerance(h, kTolerance);
  clpcSetMaximumSeconds(h, clpLpSecondsLeft(zc));
  if (clpcLoadProblem(h, lp.ncols, lp.nrows, starts32.data(), lp.rowIndex.data(), lp.values.data(),
                      lp.colLower.data(), lp.colUpper.data(), lp.cost.data(), lp.rowLower.data(),
                      lp.rowUpper.data()) != 0) {
    lpSolverOutOfMemory(zc, false);
  }
  const int rc = clpLpUsesPrimal(zc) ? clpcInitialPrimalSolve(h) : clpcInitialDualSolve(h);
  if (rc == kClpNoMemory) lpSolverOutOfMemory(zc, false);
  // Sized before the exception test, so the failed exit also hands back ncols entries, all zero.
  lp.solution.assign(static_cast<size_t>(lp.ncols), 0.0);
  if (rc == kClpException) {
    // From here h is stale; only the handle in the context may be used.
    clpcDeleteModel(zc->lp2ClpHandle);
    zc->lp2ClpHandle = clpcNewModel();
    if (zc->lp2ClpHandle == nullptr) lpSolverOutOfMemory(zc, false);
    // Makes chooseLoadMode return LP_LOAD_ALL for the LP subproblem, whatever else has changed.
    zc->activeSetState->lpReload = 1;
    if (debugLines(zc)) lpDebugLine(zc, AS_DEBUG_LP, "ERROR: Exception in LP2 solve.\n");
    return LP_STATUS_FAILED;
  }
  const int status = clpcStatus(h);
  if (status != 0 && debugLines(zc)) lpDebugLine(zc, AS_DEBUG_LP, "Error in LP2 solve: status=%d\n", status);
  // The values are copied for a non-optimal status too, so the caller has to go by the returned
  // status.
  const double *x = clpcPrimalColumnSolution(h);
  std::copy(x, x + lp.ncols, lp.solution.begin());
  return lpStatusFromClp(status);
}
