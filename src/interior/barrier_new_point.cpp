// New-point handling: the barrier multipliers mapped to the presolved ones,
// the solution unscaled into the application arrays for the host's
// new-point routine and the iterate file, then the scaling set up again
// (in an SQP sub-problem clone the point is evaluated again instead).
#include "interior/barrier_new_point.h"

#include "eval/app_evaluations.h"
#include "eval/dispatchers.h"
#include "interior/multipliers/barrier_multiplier_map.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan.h"

namespace {

constexpr int32_t kSolveStateGradient = 2;

}  // namespace

bool barrierNewPoint(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (zc->nIters > 0) {
    barrierToAppMultipliers(zc, bs->lambda, zc->pre_l);
    if (bs->penaltyActive != 0 && bs->switchMode == 0) {
      for (int32_t k = 0; k < zc->pre_m + zc->pre_n; ++k) zc->pre_l[k] /= bs->penaltyScale;
    }
  }
  unscaleSolution(zc, zc->presolveData);
  const bool stopped = invokeNewptCallback(zc, zc, zc->app_x, zc->app_l) == 0;
  const int32_t np = zc->options.newpoint;
  if (np == ZV_NEWPOINT_SAVEONE || np == ZV_NEWPOINT_SAVEALL) writeNewpointFile(zc, 0);
  if (zc->isSqpQpSubproblem == 0) {
    setupScaling(zc, getAlgEvalArrays(zc));
  } else {
    zc->solveState = kSolveStateGradient;
    evalFCGA(zc, getEvalArrays(zc), zc->runControl, 0, 1, 1, 0);
    updatefg(zc, zc->pre_f, bs->mu, bs->x);
  }
  // A stopping or failing new-point routine has finished the solve.
  zc->solveState = stopped ? SOLVE_STATE_DONE : SOLVE_STATE_NEWPOINT;
  return false;
}
