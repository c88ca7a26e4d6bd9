// The switch of the dynamic penalty mode from penalising every row (mode 1)
// to penalising the rows of nonlinear constraints only (mode 2). Outcomes:
// 0; -1 with -501 when the engine cannot make the new model or drop the
// elastic columns of the linear rows.
#include "lp/lp_dynamic_penalty.h"

#include <cstdio>
#include <vector>

#include "activeset/active_set_state.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/penalty_merit.h"
#include "lp/clp_handle.h"
#include "lp/lp_debug_log.h"
#include "lp/engine_lp_common.h"
#include "lp/lp_subproblem.h"
#include "platform/lpengine/cplex_library.h"
#include "platform/lpengine/xpress_library.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kEveryRowPenalized = 1, kNonlinearRowsPenalized = 2;
constexpr int32_t kEngineFailure = -501;

int engineFailure(ZV_context *zc) {
  zc->returnCode = kEngineFailure;
  zc->solveState = SOLVE_STATE_DONE;
  return -1;
}

// The elastic columns the every-row layout gave to the rows the new mode no
// longer penalises (the linear ones): the -1 then the +1 column of each
// equality row, then one per inequality row.
std::vector<int32_t> linearElasticColumns(const ZV_context *zc) {
  const ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  const int32_t n = zc->pre_n, nEq = r.nEq;
  auto linear = [&](int32_t row) { return !lpRowIsPenalized(zc, as, row); };
  std::vector<int32_t> cols;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t i = 0; i < nEq; ++i) {
      if (linear(i)) cols.push_back(n + side * nEq + i);
    }
  }
  for (int32_t i = nEq; i < r.nRows; ++i) {
    if (linear(i)) cols.push_back(n + nEq + i);
  }
  return cols;
}

int dropLinearElasticColumnsCplex(ZV_context *zc, const std::vector<int32_t> &cols) {
  auto *lib = static_cast<CplexLibrary *>(zc->cplexSlot);
  if (lib == nullptr || lib->lp == nullptr) {
    if (zc->options.outlev > 0) std::fprintf(stderr, "Failed to create CPLEX model.\n");
    return engineFailure(zc);
  }
  const ActiveSetState *as = zc->activeSetState;
  std::vector<int32_t> flags(static_cast<size_t>(zc->pre_n) + 2 * as->rows.nEq + (as->rows.nRows - as->rows.nEq), 0);
  for (const int32_t j : cols) flags[j] = 1;
  if (lib->delSetCols(lib->env, lib->lp, flags.data()) != 0) {
    engineLpNote(zc, "Failed to delete columns in CPLEX model.\n");
    return engineFailure(zc);
  }
  lib->lpCols = as->lpCols;
  return 0;
}

int dropLinearElasticColumnsXpress(ZV_context *zc, const std::vector<int32_t> &cols) {
  auto *lib = static_cast<XpressLibrary *>(zc->xpressTable);
  if (lib == nullptr || zc->xpressProblem == nullptr) {
    if (zc->options.outlev > 0) std::fprintf(stderr, "Failed to create XPRESS model.\n");
    return engineFailure(zc);
  }
  if (lib->delCols(zc->xpressProblem, static_cast<int>(cols.size()), cols.data()) != 0) {
    engineLpNote(zc, "Failed to delete columns in XPRESS model.\n");
    return engineFailure(zc);
  }
  lib->lpCols = zc->activeSetState->lpCols;
  return 0;
}

}  // namespace

bool linearPenaltySwitchDue(const ZV_context *zc) {
  const ActiveSetState *as = zc->activeSetState;
  if (zc->options.act_lppenalty != ZV_ACT_LPPENALTY_DYNAMIC || as->lpPenaltyMode != kEveryRowPenalized) return false;
  if (zc->crossoverMode != 0 || zc->pre_nLinEq + zc->pre_nLinIneq <= 0) return false;
  return linearRowInfeasibility(zc, as->rows, as->rowValues) < zc->options.act_lpfeastol;
}

int stopPenalizingLinearCons(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  lpDebugLine(zc, AS_DEBUG_SUMMARY, "Switch to no longer penalize linear constraints!\n");
  setLpPenaltyDimensions(zc, kNonlinearRowsPenalized);
  const std::vector<int32_t> oldLinear = linearElasticColumns(zc);
  buildLpMatrixPattern(zc);
  if (as->lpReload != 0) return 0;
  switch (zc->options.act_lpsolver) {
    case ZV_ACT_LPSOLVER_CPLEX: return dropLinearElasticColumnsCplex(zc, oldLinear);
    case ZV_ACT_LPSOLVER_XPRESS: return dropLinearElasticColumnsXpress(zc, oldLinear);
    default: break;
  }
  // Clp: the model of the old columns goes; the next solve loads the LP whole.
  as->lpReload = 1;
  clpcDeleteModel(zc->lpClpHandle);
  zc->lpClpHandle = clpcNewModel();
  if (zc->lpClpHandle != nullptr) return 0;
  if (zc->options.outlev > 0) lpDebugLine(zc, AS_DEBUG_SUMMARY, "\nCould not create CLP model.\n");
  return engineFailure(zc);
}
