// States 4 to 7 (the CG step, not part of this build: the run ends with
// -600) and state 10, the slack shift of the convex initial-point phase,
// which takes the shifted point as an accepted step without a line search.
#include "interior/barrier_cg_states.h"

#include "interior/barrier_slacks.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "output/message.h"

namespace {

constexpr int kNotAvailable = -600;
constexpr int kShiftBoth = 3;
constexpr int32_t kSolveStateFunction = 1;

}  // namespace

int barrierCgStepUnavailable(ZV_context *zc) {
  logMessage(zc, "ERROR: The CG step of the interior-point algorithm is not available in this build of Zorvan.\n");
  zc->returnCode = kNotAvailable;
  zc->solveState = SOLVE_STATE_DONE;
  return 1;
}

StateOutcome slackShiftState(BarrierRun &run) {
  ZV_context *zc = run.zc;
  BarrierState *bs = run.bs;
  shiftSlacks(zc, bs->xTrial, bs->stepDir, bs->dualStep, bs->lambdaLS, bs->x, kShiftBoth);
  zc->solveState = kSolveStateFunction;
  bs->stepState = BAR_STATE_BOOKKEEPING;
  bs->stepResult = BAR_STEP_ACCEPTED;
  return formfc(zc, bs->xTrial, &bs->fBarTrial, bs->conResidTrial) != 0 ? STATE_FINISH : STATE_CONTINUE;
}
