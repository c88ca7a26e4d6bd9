// The solve layer of the LP subproblem: the load mode from what changed
// since the last solve, the host basis in and out, the cost by objective
// kind, the MPS dump, the engine call, the counters, and the LP-radius
// enlargement while a partly penalised LP is infeasible; in an SQP
// iteration the QP step on a nested solver first. Always 0; the outcome
// stays in the block.
#include <algorithm>

#include "activeset/active_set_state.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/sqp/sqp_step.h"
#include "lp/clp_lp_path.h"
#include "lp/engine_lp_paths.h"
#include "lp/lp_mps_dump.h"
#include "lp/lp_subproblem.h"
#include "zorvan_params.h"

namespace {

constexpr double kMaxEnlargedRadius = 1e12;
constexpr double kEnlargeFactor = 1000.0;
constexpr double kMinEnlargedRadius = 1.0;

int32_t chooseLoadMode(const ActiveSetState *as) {
  const int32_t steering = as->lpSolveCount, series = as->lpSeriesCount, gradient = as->repeatLpCount;
  if (as->lpReload != 0) return LP_LOAD_ALL;
  if (as->lp.matrixChanged != 0) return LP_LOAD_CHANGE_ALL;
  if (steering == 1) {
    if ((as->stepAccepted == 0 && gradient <= 1) || series > 1) return LP_LOAD_COST_AND_COLUMNS;
    return gradient > 1 ? LP_LOAD_COST : LP_LOAD_CHANGE_ALL;
  }
  if (series > 1) return LP_LOAD_COST_AND_COLUMNS;
  return steering > 1 || gradient > 1 ? LP_LOAD_COST : LP_LOAD_CHANGE_ALL;
}

// The host's basis arrays describe the LP only when its columns are the
// application's variables and its rows the application's constraints, one
// to one: no elastic columns, no QP step, nothing removed, added or split by
// presolve and no row split by the one-sided form.
bool hostBasisCorresponds(const ZV_context *zc, const ActiveSetState *as) {
  if (as->lpPenaltyMode != 0 || as->sqpQpStep != 0) return false;
  if (zc->app_xBasisStatus == nullptr || (zc->app_m > 0 && zc->app_cBasisStatus == nullptr)) return false;
  if (zc->pre_n != zc->app_n || zc->pre_m != zc->app_m || as->rows.nRows != zc->pre_m || as->lpCols != zc->pre_n) {
    return false;
  }
  for (int32_t j = 0; zc->app_xPresolveMap != nullptr && j < zc->app_n; ++j) {
    if (zc->app_xPresolveMap[j] != j) return false;
  }
  for (int32_t i = 0; zc->app_cPresolveIndex != nullptr && i < zc->app_m; ++i) {
    if (zc->app_cPresolveIndex[i] != i) return false;
  }
  return true;
}

// Host constraint i is LP row conToRow[i] - 1 (equality rows come first).
void exchangeHostBasis(ZV_context *zc, ActiveSetState *as, bool toHost) {
  const int32_t n = zc->pre_n;
  for (int32_t j = 0; j < n; ++j) {
    if (toHost) {
      zc->app_xBasisStatus[j] = as->lpBasis[j];
    } else {
      as->lpBasis[j] = zc->app_xBasisStatus[j];
    }
  }
  for (int32_t i = 0; i < zc->app_m; ++i) {
    int32_t &lpRow = as->lpBasis[n + as->rows.conToRow[i] - 1];
    if (toHost) {
      zc->app_cBasisStatus[i] = lpRow;
    } else {
      lpRow = zc->app_cBasisStatus[i];
    }
  }
}

void setCost(ZV_context *zc, ActiveSetState *as) {
  LpSubproblem &lp = as->lp;
  const int32_t n = zc->pre_n;
  if (lp.objectiveKind == LP_OBJECTIVE_FEASIBILITY) {
    std::fill(lp.cost, lp.cost + n, 0.0);
    std::fill(lp.cost + n, lp.cost + as->lpCols, 1.0);
    return;
  }
  if (as->repeatLpCount <= 1) std::copy(as->gradient, as->gradient + n, lp.cost);
  std::fill(lp.cost + n, lp.cost + as->lpCols, zc->penaltyParam);
}

void countSolve(ZV_context *zc, ActiveSetState *as) {
  LpSubproblem &lp = as->lp;
  ++zc->nLPSolves;
  zc->nLPIters += lp.iterations;
  lp.iterSimplexIters += lp.iterations;
  ++lp.iterLpSolves;
  ++lp.lpSolves;
  lp.lpIters += lp.iterations;
  lp.solved = 1;
  if (as->lpSolveCount > 1) {
    ++lp.resolveSolves;
    lp.resolveIters += lp.iterations;
  }
  if (as->lpSeriesCount > 1) {
    ++lp.parametricSolves;
    lp.parametricIters += lp.iterations;
  }
}

bool enlargeRadius(ZV_context *zc, const ActiveSetState *as) {
  return as->lpPenaltyMode == 2 && as->lp.status == LP_STATUS_INFEASIBLE &&
         zc->pre_nLinEq + zc->pre_nLinIneq > 0 && as->lpRadius < kMaxEnlargedRadius;
}

}  // namespace

int solveLpSubproblem(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  LpSubproblem &lp = as->lp;
  lp.loadMode = chooseLoadMode(as);
  const bool exchange = hostBasisCorresponds(zc, as);
  if (exchange) exchangeHostBasis(zc, as, false);
  setCost(zc, as);
  if (as->sqpQpStep != 0 && solveSqpQpStep(zc)) return 0;
  const int32_t n = zc->pre_n;
  for (;;) {
    if (zc->options.act_lpdumpmps == ZV_ACT_LPDUMPMPS_YES) dumpLpMps(zc);
    LpEngineArgs a;
    a.ncols = as->lpCols;
    a.nrows = as->lpRows;
    a.mEq = as->rows.nEq;
    a.loadMode = lp.loadMode;
    a.rowLower = lp.rowLower;
    a.rowUpper = lp.rowUpper;
    a.cost = lp.cost;
    a.colStarts = as->lpMatStart;
    a.rowIndex = as->lpMatIndex;
    a.colIndex = lp.colIndex;
    a.values = lp.values;
    a.colLower = lp.colLower;
    a.colUpper = lp.colUpper;
    a.nnz = as->lpNnz;
    a.basis = as->lpBasis;
    a.status = &lp.status;
    a.objValue = &lp.objValue;
    a.primal = as->lpStep;
    a.duals = as->lpRowWork;
    a.reducedCosts = lp.reducedCosts;
    a.iterations = &lp.iterations;
    switch (zc->options.act_lpsolver) {
      case ZV_ACT_LPSOLVER_CPLEX: solveLpCplex(zc, a); break;
      case ZV_ACT_LPSOLVER_XPRESS: solveLpXpress(zc, a); break;
      default: solveLpClp(zc, a); break;
    }
    lp.matrixChanged = 0;
    if (zc->pre_isLinear != 0) {
      for (int32_t j = 0; j < n; ++j) as->lpStep[j] -= as->x[j];
    }
    if (exchange) exchangeHostBasis(zc, as, true);
    countSolve(zc, as);
    if (!enlargeRadius(zc, as)) return 0;
    as->lpRadius = std::max(kMinEnlargedRadius, kEnlargeFactor * as->lpRadius);
    rebuildLpStepBounds(zc, as->lpRadius);
    lp.objectiveKind = LP_OBJECTIVE_MODEL;
    lp.loadMode = LP_LOAD_COST_AND_COLUMNS;
  }
}
