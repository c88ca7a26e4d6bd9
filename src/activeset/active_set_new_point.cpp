// The new-point hook after an accepted step: the iterate goes to the
// application space, the host's new-point routine sees it, the iterate file
// gets it, and the algorithm's arrays are prepared again. A routine that
// asks to stop (-504) or fails (-500) ends the solve whatever the newpoint
// option says.
#include "activeset/active_set_loop_helpers.h"
#include "eval/app_evaluations.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kNewpointUser = 3;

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
    evalFCGAApp(zc, set.app, zc->runControl, 0, 1);
  } else {
    setupScaling(zc, set.alg);
  }
  // The routine's stop or failure stands (returnCode -504 or -500).
  zc->solveState = stop ? SOLVE_STATE_DONE : SOLVE_STATE_NEWPOINT;
  return stop ? 1 : 0;
}
