// The CPLEX path of the LP subproblem. Outcomes: status 0 optimal, 1 other
// non-final result, 2 limit, 3 failed engine call (the problem is then
// reloaded whole next time), 4 infeasible, 5 unbounded; solution and basis.
#include <algorithm>
#include <vector>

#include "activeset/active_set_state.h"
#include "lp/engine_lp_common.h"
#include "lp/engine_lp_paths.h"
#include "lp/lp_data_clean.h"
#include "lp/lp_subproblem.h"
#include "platform/lpengine/cplex_library.h"
#include "zorvan_params.h"

namespace {

constexpr double kOptTol = 1e-8;
constexpr int kMinimise = 1;
constexpr int kStatusInfeasibleOrUnbounded = 4;
constexpr int kMethodPrimal = 1, kMethodDual = 2, kMethodBarrier = 4;

// Called only before a whole load. The parameters stay in the environment, so solves after an edit
// run with the values set here. A refused setting is noted and the solve goes on.
void setEngineOptions(ZV_context *zc, CplexLibrary *lib, int32_t ncols) {
  engineLpCheck(zc, lib->setIntParam(lib->env, CPLEX_PARAM_DATACHECK, 0),
                "Failure to turn on/off data checking, error %d.\n");
  // Every option value other than ZV_ACT_LPPRESOLVE_ON gives 0.
  const int presolve = zc->options.act_lppresolve == ZV_ACT_LPPRESOLVE_ON ? 1 : 0;
  engineLpCheck(zc, lib->setIntParam(lib->env, CPLEX_PARAM_PRESOLVE, presolve),
                "Failure to turn off presolve, error %d.\n");
  setCplexLimits(zc, lib, lib->env, clpLpIterationLimit(zc, ncols), cplexLpFeasTol(zc), kOptTol);
}

// The edits of modes 1-3; false when one fails.
bool editProblem(ZV_context *zc, CplexLibrary *lib, const LpEngineArgs &a, int mode) {
  cplex::Env env = lib->env;
  std::vector<int32_t> idx;
  // One index list serves both columns and rows, hence the larger of the two counts.
  lpIndexRange(std::max(a.ncols, a.nrows), idx);
  // The cost is sent in all edit modes; the mode only decides what follows it.
  if (lib->chgObj(env, lib->lp, a.ncols, idx.data(), a.cost) != 0) {
    engineLpNote(zc, "Failed to change problem objective.\n");
    return false;
  }
  if (mode == LP_LOAD_CHANGE_ALL) {
    const int32_t *cols = a.colIndex;
    // The entries go as row, column, value triples. Coefficients that are not listed keep their
    // old values, so the pattern must be the one already loaded.
    if (lib->chgCoefList(env, lib->lp, a.nnz, a.rowIndex, cols, a.values) != 0) {
      engineLpNote(zc, "Failed to change matrix coefficients.\n");
      return false;
    }
    if (lib->chgRhs(env, lib->lp, a.nrows, idx.data(), a.rowLower) != 0) {
      engineLpNote(zc, "Failed to change rhs.\n");
      return false;
    }
  }
  // A cost-only edit ends here and leaves the bounds in the engine as they were.
  if (mode == LP_LOAD_COST) return true;
  // Only the first pre_n columns get new bounds; the elastic columns behind them keep those of the
  // last whole load. With pre_n 4 and 10 columns, columns 0 to 3 are updated.
  const int32_t n = std::min(zc->pre_n, a.ncols);
  const std::vector<char> lower(static_cast<size_t>(n), 'L'), upper(static_cast<size_t>(n), 'U');
  if (lib->chgBds(env, lib->lp, n, idx.data(), lower.data(), a.colLower) != 0) {
    engineLpNote(zc, "Failed to change lower bound.\n");
    return false;
  }
  if (lib->chgBds(env, lib->lp, n, idx.data(), upper.data(), a.colUpper) != 0) {
    engineLpNote(zc, "Failed to change upper bound.\n");
    return false;
  }
  return true;
}

// Replaces the engine's problem. The row lower bounds serve as right-hand sides and no range
// values are passed, so rowUpper does not reach CPLEX.
bool loadProblem(ZV_context *zc, CplexLibrary *lib, const LpEngineArgs &a) {
  std::vector<char> senses;
  lpRowSenses(a.nrows, a.mEq, senses);
  const std::vector<int32_t> lengths = lpColumnLengths(a.ncols, a.colStarts);
  const int rc = lib->copyLp(lib->env, lib->lp, a.ncols, a.nrows, kMinimise, a.cost, a.rowLower, senses.data(),
                             a.colStarts, lengths.data(), a.rowIndex, a.values, a.colLower, a.colUpper, nullptr);
  if (rc != 0) {
    engineLpNote(zc, "Failed to copy problem. %d\n", rc);
    return false;
  }
  // Recorded only after a successful copy: solveLpCplex compares these sizes with the next LP to
  // decide whether an edit is possible.
  lib->lpLoaded = 1;
  lib->lpCols = a.ncols;
  lib->lpRows = a.nrows;
  zc->activeSetState->lpReload = 0;
  return true;
}

// The EngineLpAlgorithm values start at 0 and differ from CPLEX's method numbers: ENGINE_LP_DUAL
// is 1 but becomes 2. Anything other than primal or barrier becomes dual.
int methodOf(int32_t algorithm) {
  if (algorithm == ENGINE_LP_PRIMAL) return kMethodPrimal;
  return algorithm == ENGINE_LP_BARRIER ? kMethodBarrier : kMethodDual;
}

// True means only that the call itself went through; whether the LP was solved is read from
// getStat afterwards.
bool optimise(ZV_context *zc, CplexLibrary *lib, int method) {
  engineLpCheck(zc, lib->setIntParam(lib->env, CPLEX_PARAM_LPMETHOD, method), "Failure to set LP algorithm %d.\n");
  const int rc = lib->lpOpt(lib->env, lib->lp);
  if (rc == 0) return true;
  engineLpNote(zc, "Failed to optimize LP (status = %d).\n", rc);
  return false;
}

}  // namespace

void solveLpCplex(ZV_context *zc, const LpEngineArgs &a) {
  CplexLibrary *lib = loadCplexLibrary(zc);
  if (lib->lp == nullptr) return engineLpCallFailed(zc, a);
  // The caller's arrays are changed in place, which has to come before they are copied or edited
  // into the engine.
  cleanLpData(zc, a.ncols, a.nrows, a.nnz, a.cost, a.values, a.colLower, a.colUpper, a.rowLower, a.rowUpper);
  int mode = a.loadMode;
  // An edit needs a loaded problem of the same size, so the requested mode is overridden
  // otherwise. A problem held with 10 columns and an LP of 8 lead to a whole load.
  if (lib->lpLoaded == 0 || lib->lpCols != a.ncols || lib->lpRows != a.nrows) mode = LP_LOAD_ALL;
  if (mode == LP_LOAD_ALL) {
    setEngineOptions(zc, lib, a.ncols);
    if (!loadProblem(zc, lib, a)) return engineLpCallFailed(zc, a);
  } else if (!editProblem(zc, lib, a, mode)) {
    return engineLpCallFailed(zc, a);
  }
  // The mode after the override is passed on, so a forced whole load also counts as one in the
  // default choice of algorithm.
  if (!optimise(zc, lib, methodOf(engineLpAlgorithm(zc, mode)))) return engineLpCallFailed(zc, a);
  // The slacks are not returned. The extra element keeps the buffer non-empty when there are no
  // rows.
  std::vector<double> slacks(static_cast<size_t>(a.nrows) + 1);
  int solutionStatus = 0;
  const int rc = lib->solution(lib->env, lib->lp, &solutionStatus, a.objValue, a.primal, a.duals, slacks.data(),
                               a.reducedCosts);
  if (rc != 0) {
    engineLpNote(zc, "CPLEX Failed to obtain solution: status=%d\n", rc);
    return engineLpCallFailed(zc, a);
  }
  const bool isLp = zc->pre_isLinear != 0;
  int status = lib->getStat(lib->env, lib->lp);
  // This code leaves open which of the two holds, and lpStatusFromCplex has no case of its own for
  // it. An LP is therefore solved once more with the primal method and the status read again.
  if (isLp && status == kStatusInfeasibleOrUnbounded) {
    if (!optimise(zc, lib, kMethodPrimal)) return engineLpCallFailed(zc, a);
    status = lib->getStat(lib->env, lib->lp);
  }
  *a.status = lpStatusFromCplex(status, isLp, &zc->activeSetState->lp.unboundedFound);
  *a.iterations = static_cast<int32_t>(lib->getItCnt(lib->env, lib->lp));
  // The basis array holds ncols column codes followed by nrows row codes; with 3 columns, row 0 is
  // at index 3. The loops below translate both parts in place.
  if (lib->getBase(lib->env, lib->lp, a.basis, a.basis + a.ncols) != 0) {
    engineLpNote(zc, "Failed to obtain solution.\n");
    return engineLpCallFailed(zc, a);
  }
  for (int32_t j = 0; j < a.ncols; ++j) a.basis[j] = lpColumnStatusFromEngine(a.basis[j]);
  for (int32_t i = 0; i < a.nrows; ++i) a.basis[a.ncols + i] = lpRowStatusFromCplex(a.basis[a.ncols + i]);
}
