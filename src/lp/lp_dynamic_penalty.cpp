// The switch of the dynamic penalty mode from penalising every row (mode 1)
// to penalising the rows of nonlinear constraints only (mode 2). Outcomes:
// 0; -1 with -501 when Clp cannot make the new model.
#include "lp/lp_dynamic_penalty.h"

#include "activeset/active_set_state.h"
#include "activeset/lp_setup.h"
#include "activeset/penalty_merit.h"
#include "lp/clp_handle.h"
#include "lp/lp_debug_log.h"
#include "lp/lp_subproblem.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kEveryRowPenalized = 1, kNonlinearRowsPenalized = 2;
constexpr int32_t kEngineFailure = -501;

}  // namespace

bool linearPenaltySwitchDue(const ZV_context *zc) {
  const ActiveSetState *as = zc->activeSetState;
  if (zc->options.act_lppenalty != ZV_ACT_LPPENALTY_DYNAMIC || as->lpPenaltyMode != kEveryRowPenalized) return false;
  if (zc->crossoverMode != 0 || zc->pre_nLinEq + zc->pre_nLinIneq <= 0) return false;
  return linearRowInfeasibility(zc, as->rows, as->rowValues) < zc->options.act_lpfeastol;
}

int stopPenalizingLinearCons(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  const OneSidedRowForm &r = as->rows;
  lpDebugLine(zc, AS_DEBUG_SUMMARY, "Switch to no longer penalize linear constraints!\n");
  setLpPenaltyDimensions(zc, kNonlinearRowsPenalized);
  buildLpMatrixStructure(zc, r.rowJacNnz, r.rowJacRow, r.rowJacCol, r.rowJacColCount, as->lp.fill, as->lpMatIndex,
                         as->lp.colIndex, as->lp.colLengths, as->lpMatStart);
  if (as->lpReload != 0) return 0;
  // Clp: the model of the old columns goes; the next solve loads the LP whole.
  as->lpReload = 1;
  clpcDeleteModel(zc->lpClpHandle);
  zc->lpClpHandle = clpcNewModel();
  if (zc->lpClpHandle != nullptr) return 0;
  if (zc->options.outlev > 0) lpDebugLine(zc, AS_DEBUG_SUMMARY, "\nCould not create CLP model.\n");
  zc->returnCode = kEngineFailure;
  zc->solveState = SOLVE_STATE_DONE;
  return -1;
}
