// The Xpress path of the LP subproblem. Outcomes: status 0 optimal, 2
// unfinished, 3 failed engine call (the problem is then reloaded whole next
// time) or other status, 4 infeasible, 5 unbounded; solution and basis.
#include <algorithm>
#include <vector>

#include "activeset/active_set_state.h"
#include "lp/engine_lp_common.h"
#include "lp/engine_lp_paths.h"
#include "lp/lp_data_clean.h"
#include "lp/lp_subproblem.h"
#include "output/message.h"
#include "platform/lpengine/xpress_library.h"
#include "zorvan_params.h"

namespace {

// Keeps one Xpress problem in step with the LP subproblem and solves it. Depending on the load
// mode and on what the library object says is loaded, the problem is loaded whole or edited in
// place. After the solve come status, objective, solution and basis, written through the pointers
// in LpEngineArgs. Failed loads, edits and solves, and failed reads of status, solution or basis,
// leave through engineLpCallFailed; a missing objective or iteration count is only noted.
constexpr double kOptTol = 1e-8;
constexpr int64_t kStatusOptimal = 1;

void setEngineOptions(ZV_context *zc, XpressLibrary *lib, int32_t ncols) {
  xpress::Prob p = zc->xpressProblem;
  setXpressQuiet(zc, lib, p);
  // Any setting other than ON turns the engine's presolve off.
  const int presolve = zc->options.act_lppresolve == ZV_ACT_LPPRESOLVE_ON ? 1 : 0;
  engineLpCheck(zc, lib->setIntControl64(p, XPRS_CONTROL_PRESOLVE, presolve),
                "Failure to turn off presolve, error %d.\n");
  setXpressLimits(zc, lib, p, clpLpIterationLimit(zc, ncols), engineLpFeasTol(zc), kOptTol);
}

// The whole LP (with the presolved Hessian as quadratic objective when `qp`).
bool loadProblem(ZV_context *zc, XpressLibrary *lib, const LpEngineArgs &a, bool qp, const char *failure) {
  std::vector<char> senses;
  lpRowSenses(a.nrows, a.mEq, senses);
  const std::vector<int32_t> lengths = lpColumnLengths(a.ncols, a.colStarts);
  xpress::Prob p = zc->xpressProblem;
  // The right-hand side of each row is its lower bound; rowUpper is not passed. The two calls send
  // the same LP and differ only in the Hessian triplets.
  const int rc =
      qp ? lib->loadQp64(p, "lp", a.ncols, a.nrows, senses.data(), a.rowLower, nullptr, a.cost, a.colStarts,
                         lengths.data(), a.rowIndex, a.values, a.colLower, a.colUpper, zc->pre_nnzH,
                         zc->pre_hessIndexVars1, zc->pre_hessIndexVars2, zc->pre_hess)
         : lib->loadLp64(p, "lp", a.ncols, a.nrows, senses.data(), a.rowLower, nullptr, a.cost, a.colStarts,
                         lengths.data(), a.rowIndex, a.values, a.colLower, a.colUpper);
  if (rc != 0) {
    engineLpNote(zc, failure, rc);
    return false;
  }
  // Recorded only after a successful load. solveLpXpress compares these sizes before it edits, and
  // clearing lpReload lets chooseLoadMode pick a partial load again.
  lib->lpLoaded = 1;
  lib->lpCols = a.ncols;
  lib->lpRows = a.nrows;
  zc->activeSetState->lpReload = 0;
  return true;
}

// The cost is sent in each mode, matrix and right-hand side only for LP_LOAD_CHANGE_ALL, and
// column bounds in every mode but LP_LOAD_COST.
bool editProblem(ZV_context *zc, XpressLibrary *lib, const LpEngineArgs &a, int mode) {
  xpress::Prob p = zc->xpressProblem;
  std::vector<int32_t> idx;
  // One index list serves columns and rows, so it needs the larger count: with 9 columns and 3
  // rows it has 9 entries, and chgRhs reads the first 3.
  lpIndexRange(std::max(a.ncols, a.nrows), idx);
  if (lib->chgObj(p, a.ncols, idx.data(), a.cost) != 0) {
    engineLpNote(zc, "Failed to change problem objective.\n");
    return false;
  }
  if (mode == LP_LOAD_CHANGE_ALL) {
    const int32_t *cols = a.colIndex;
    // Coefficients are addressed by row and column pair, which is what the column index per entry
    // is for; the column starts are not sent.
    if (lib->chgMCoef(p, static_cast<int>(a.nnz), a.rowIndex, cols, a.values) != 0) {
      engineLpNote(zc, "Failed to change matrix coefficients.\n");
      return false;
    }
    if (lib->chgRhs(p, a.nrows, idx.data(), a.rowLower) != 0) {
      engineLpNote(zc, "Failed to change rhs.\n");
      return false;
    }
  }
  if (mode == LP_LOAD_COST) return true;
  // Bounds are sent for the first pre_n columns only. Elastic columns behind them keep the bounds
  // of the last full load.
  const int32_t n = std::min(zc->pre_n, a.ncols);
  const std::vector<char> lower(static_cast<size_t>(n), 'L'), upper(static_cast<size_t>(n), 'U');
  if (lib->chgBounds(p, n, idx.data(), lower.data(), a.colLower) != 0) {
    engineLpNote(zc, "Failed to change lower bound.\n");
    return false;
  }
  if (lib->chgBounds(p, n, idx.data(), upper.data(), a.colUpper) != 0) {
    engineLpNote(zc, "Failed to change upper bound.\n");
    return false;
  }
  return true;
}

const char *flagsOf(int32_t algorithm) {
  if (algorithm == ENGINE_LP_PRIMAL) return "p";
  return algorithm == ENGINE_LP_BARRIER ? "b" : "d";
}

}  // namespace

void solveLpXpress(ZV_context *zc, const LpEngineArgs &a) {
  XpressLibrary *lib = loadXpressLibrary(zc);
  xpress::Prob p = zc->xpressProblem;
  if (p == nullptr) return engineLpCallFailed(zc, a);
  // Runs on the caller's arrays before the load or the edit reads them.
  cleanLpData(zc, a.ncols, a.nrows, a.nnz, a.cost, a.values, a.colLower, a.colUpper, a.rowLower, a.rowUpper);
  const bool qp = zc->activeSetState->sqpAllowed != 0;
  int mode = a.loadMode;
  // A problem of another size cannot be edited. If elastic columns take the LP from 4 to 9
  // columns, even a cost-only request becomes a full load.
  if (lib->lpLoaded == 0 || lib->lpCols != a.ncols || lib->lpRows != a.nrows) mode = LP_LOAD_ALL;
  if (mode == LP_LOAD_ALL) {
    setEngineOptions(zc, lib, a.ncols);
    if (!loadProblem(zc, lib, a, qp, "Failed to copy problem. %d\n")) return engineLpCallFailed(zc, a);
  } else if (qp) {
    // On this branch the LP is loaded again without the Hessian instead of being edited. The mode
    // stays as requested and still steers the choice of algorithm below.
    if (!loadProblem(zc, lib, a, false, "Failed to load LP problem. %d\n")) return engineLpCallFailed(zc, a);
  } else if (!editProblem(zc, lib, a, mode)) {
    return engineLpCallFailed(zc, a);
  }
  // Set for every solve, unlike the options above, which go only with LP_LOAD_ALL.
  engineLpCheck(zc, lib->setIntControl64(p, XPRS_CONTROL_MAXTIME, xpressLpTimeLimit(zc)),
                "Failure to set max time limit, error %d.\n");
  int rc = lib->lpOptimize(p, flagsOf(engineLpAlgorithm(zc, mode)));
  if (rc != 0) {
    engineLpNote(zc, "Failed to setLP algorithm (status = %d).\n", rc);
    engineLpNote(zc, "Failed to optimize LP (status = %d).\n", rc);
    return engineLpCallFailed(zc, a);
  }
  int64_t status = 0;
  if (lib->getIntAttrib64(p, XPRS_ATTR_LPSTATUS, &status) != 0) {
    engineLpNote(zc, "Failed to obtain LP solution status.\n");
    return engineLpCallFailed(zc, a);
  }
  // A non-optimal status does not end the call: solution and basis are still read, and the mapped
  // status tells the caller what they are worth.
  if (status != kStatusOptimal) engineLpNote(zc, "XPRS LP/QP solution status = %d\n", static_cast<int>(status));
  if (lib->getDblAttrib(p, XPRS_ATTR_LPOBJVAL, a.objValue) != 0) engineLpNote(zc, "Failed to obtain LP objective.\n");
  // The slacks are dropped after the call; the extra entry keeps the buffer non-empty for an LP
  // without rows.
  std::vector<double> slacks(static_cast<size_t>(a.nrows) + 1);
  rc = lib->getLpSol(p, a.primal, slacks.data(), a.duals, a.reducedCosts);
  if (rc != 0) {
    engineLpNote(zc, "Failed to obtain solution. (status=%d)\n", rc);
    logMessage(zc, "Failed to obtain solution. (status=%d)\n", rc);
    return engineLpCallFailed(zc, a);
  }
  const bool isLp = zc->pre_isLinear != 0;
  *a.status = lpStatusFromXpress(static_cast<int>(status), isLp, &zc->activeSetState->lp.unboundedFound);
  // Stays 0 if the read fails, so the solve then counts no iterations.
  int64_t iterations = 0;
  if (lib->getIntAttrib64(p, XPRS_ATTR_SIMPLEXITER, &iterations) != 0) {
    engineLpNote(zc, "Failed to obtain LP iteration count.\n");
  }
  *a.iterations = static_cast<int32_t>(iterations);
  // Xpress takes the row array first, while the basis array holds columns first. With 4 columns
  // and 3 rows the row codes go to entries 4 to 6.
  rc = lib->getBasis(p, a.basis + a.ncols, a.basis);
  if (rc != 0) {
    engineLpNote(zc, "Failed to obtain basis: status=%d\n", rc);
    return engineLpCallFailed(zc, a);
  }
  // Engine codes are turned into LpBasisStatus in place, so this must happen exactly once per
  // read. Rows and columns have separate mappings.
  for (int32_t j = 0; j < a.ncols; ++j) a.basis[j] = lpColumnStatusFromEngine(a.basis[j]);
  for (int32_t i = 0; i < a.nrows; ++i) a.basis[a.ncols + i] = lpRowStatusFromXpress(a.basis[a.ncols + i]);
}
