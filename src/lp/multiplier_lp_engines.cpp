// The CPLEX and Xpress paths of the multiplier LP: data checking (CPLEX) or
// argument checking off (Xpress), tight tolerances, one load and solve.
// Outcomes: an LpEngineStatus; a failed engine call gives 3 and leaves the
// caller's multipliers alone.
#include "lp/multiplier_lp_engines.h"

#include <vector>

#include "lp/engine_lp_common.h"
#include "lp/lp_debug_log.h"
#include "lp/lp_subproblem.h"
#include "platform/lpengine/cplex_library.h"
#include "platform/lpengine/xpress_library.h"
#include "zorvan_params.h"

namespace {

// Runs the multiplier LP through CPLEX or Xpress, with the same sequence for both: fetch the
// library, set options and limits, load the whole LP, optimise, read the status, then the primal
// values. Nothing of an earlier LP is edited, so the calls do not depend on what was solved
// before. A failed load, optimisation or read ends the solve with LP_STATUS_FAILED, while a
// non-optimal status is only logged and then mapped.
constexpr double kCplexTolerance = 1e-9;
constexpr double kXpressTolerance = 1e-10;
constexpr int kDataCheckOn = 1;
constexpr int kMethodDual = 2;
constexpr int kMinimise = 1;
constexpr int kOptimal = 1;

// Both engines report an optimal LP as 1, so one test serves the two. It only logs and does not
// alter the outcome.
void noteStatus(ZV_context *zc, int status) {
  if (status != kOptimal && zc->options.debug == ZV_DEBUG_PROBLEM && zc->options.outlev > 0) {
    lpDebugLine(zc, AS_DEBUG_LP, "Error in LP2 solve: status=%d\n", status);
  }
}

}  // namespace

int32_t solveMultiplierLpCplex(ZV_context *zc, MultiplierLpData &lp, int iterationLimit) {
  CplexLibrary *lib = loadCplexLibrary(zc);
  // Done before the first exit, so an early failure still leaves ncols zeros for the caller.
  lp.solution.assign(static_cast<size_t>(lp.ncols), 0.0);
  if (lib->lp2 == nullptr) return LP_STATUS_FAILED;
  cplex::Env env = lib->env2;
  engineLpCheck(zc, lib->setIntParam(env, CPLEX_PARAM_DATACHECK, kDataCheckOn),
                "Failure to turn on data checking, error %d.\n");
  engineLpCheck(zc, lib->setIntParam(env, CPLEX_PARAM_LPMETHOD, kMethodDual), "Failure to set LP algorithm %d.\n");
  setCplexLimits(zc, lib, env, iterationLimit, kCplexTolerance, kCplexTolerance);
  // Each row is an equality with rowLower as its right-hand side. rowUpper is not passed, so the
  // LP must come with both row bounds equal.
  const std::vector<char> senses(static_cast<size_t>(lp.nrows), 'E');
  const std::vector<double> ranges(static_cast<size_t>(lp.nrows), 0.0);
  const std::vector<int32_t> lengths = lpColumnLengths(lp.ncols, lp.starts.data());
  int rc = lib->copyLp(env, lib->lp2, lp.ncols, lp.nrows, kMinimise, lp.cost.data(), lp.rowLower.data(), senses.data(),
                   lp.starts.data(), lengths.data(), lp.rowIndex.data(), lp.values.data(), lp.colLower.data(),
                   lp.colUpper.data(), ranges.data());
  if (rc != 0) {
    engineLpNote(zc, "Failed to copy problem. %d\n", rc);
    return LP_STATUS_FAILED;
  }
  if (lib->lpOpt(env, lib->lp2) != 0) {
    engineLpNote(zc, "Failed to optimize LP.\n");
    return LP_STATUS_FAILED;
  }
  const int status = lib->getStat(env, lib->lp2);
  noteStatus(zc, status);
  // The last index is inclusive, hence ncols - 1. The read is tried for a non-optimal status as
  // well, and if it fails the result is LP_STATUS_FAILED instead of the mapped status.
  if (lib->getX(env, lib->lp2, lp.solution.data(), 0, lp.ncols - 1) != 0) {
    engineLpNote(zc, "Failed to obtain solution.\n");
    return LP_STATUS_FAILED;
  }
  // A local flag takes the unbounded mark, which keeps unboundedFound of the LP subproblem
  // unchanged.
  int32_t unbounded = 0;
  return lpStatusFromCplex(status, false, &unbounded);
}

int32_t solveMultiplierLpXpress(ZV_context *zc, MultiplierLpData &lp, int iterationLimit) {
  XpressLibrary *lib = loadXpressLibrary(zc);
  lp.solution.assign(static_cast<size_t>(lp.ncols), 0.0);
  xpress::Prob p = lib->prob2;
  if (p == nullptr) return LP_STATUS_FAILED;
  setXpressQuiet(zc, lib, p);
  setXpressLimits(zc, lib, p, iterationLimit, kXpressTolerance, kXpressTolerance);
  const std::vector<char> senses(static_cast<size_t>(lp.nrows), 'E');
  const std::vector<int32_t> lengths = lpColumnLengths(lp.ncols, lp.starts.data());
  // The null pointer stands in the place of the row ranges, which equality rows do not need.
  int rc = lib->loadLp64(p, "lp2", lp.ncols, lp.nrows, senses.data(), lp.rowLower.data(), nullptr, lp.cost.data(),
                     lp.starts.data(), lengths.data(), lp.rowIndex.data(), lp.values.data(), lp.colLower.data(),
                     lp.colUpper.data());
  if (rc != 0) {
    engineLpNote(zc, "Failed to copy problem. %d\n", rc);
    return LP_STATUS_FAILED;
  }
  // Empty flags leave the choice of algorithm to Xpress, whereas the CPLEX path asks for the dual
  // simplex.
  if (lib->lpOptimize(p, "") != 0) {
    engineLpNote(zc, "Failed to optimize LP.\n");
    return LP_STATUS_FAILED;
  }
  int64_t status = 0;
  if (lib->getIntAttrib64(p, XPRS_ATTR_LPSTATUS, &status) != 0) {
    engineLpNote(zc, "Failed to obtain LP solution status.\n");
    return LP_STATUS_FAILED;
  }
  noteStatus(zc, static_cast<int>(status));
  // Only the primal values are requested; the null pointers skip slacks, duals and reduced costs.
  if (lib->getLpSol(p, lp.solution.data(), nullptr, nullptr, nullptr) != 0) {
    engineLpNote(zc, "Failed to obtain solution.\n");
    return LP_STATUS_FAILED;
  }
  int32_t unbounded = 0;
  return lpStatusFromXpress(static_cast<int>(status), false, &unbounded);
}
