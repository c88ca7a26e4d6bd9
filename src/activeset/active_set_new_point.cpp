// The new-point hook after an accepted step: the iterate goes to the
// application space, the host's new-point routine sees it, the iterate file
// gets it, and the algorithm's arrays are prepared again (a nested SQP QP is
// evaluated again, since its routine may change the QP). A routine that asks
// to stop (-504) or fails (-500) ends the solve whatever the newpoint option
// says.
#include "activeset/active_set_loop_helpers.h"

#include <algorithm>
#include <cmath>

#include "activeset/active_set_state.h"
#include "eval/app_evaluations.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kNewpointUser = 3;

// The routine of a nested SQP QP may have changed the QP (a convexification
// shift): the method goes on from the new objective and gradient at x.
void takeChangedQp(ZV_context *zc, ActiveSetState &as) {
  const int32_t n = zc->pre_n;
  as.fCurrent = as.savedObjective = zc->pre_f;
  std::copy(zc->pre_objGrad, zc->pre_objGrad + n, as.gradient);
  double largest = 0.0;
  for (int32_t j = 0; j < n; ++j) largest = std::max(largest, std::fabs(as.gradient[j]));
  as.gradNormInf = largest;
}

}  // namespace

int activeSetNewPoint(ZV_context *zc) {
  unscaleSolution(zc, zc->presolveData);
  const int32_t newpoint = zc->options.newpoint;
  bool stop = false;
  if (newpoint == kNewpointUser || zc->newptCallback != nullptr) {
    stop = invokeNewptCallback(zc, zc, zc->app_x, zc->app_l) == 0;
  }
  if (newpoint == ZV_NEWPOINT_SAVEONE || newpoint == ZV_NEWPOINT_SAVEALL) writeNewpointFile(zc, 0);
  const EvalArraySet set = getEvalArrays(zc);
  if (zc->isSqpQpSubproblem != 0) {
    zc->solveState = EVALGA;
    const bool evaluated = evalCode(evalFCGA(zc, set, zc->runControl, 0, 1, 1, 0)) == 0;
    setupScaling(zc, set.alg);
    if (evaluated) takeChangedQp(zc, *zc->activeSetState);
  } else {
    setupScaling(zc, set.alg);
  }
  // The routine's stop or failure stands (returnCode -504 or -500).
  zc->solveState = stop ? SOLVE_STATE_DONE : SOLVE_STATE_NEWPOINT;
  return stop ? 1 : 0;
}
