/*
 * Evaluates the application problem at a caller's point by replacing only x in its array set, and
 * tells when the start phase must end.
 */
#include "solve/start_point_eval.h"

#include "eval/dispatchers.h"
#include "eval/app_evaluations.h"
#include "eval/eval_protocol.h"
#include "solve/solve_road.h"

namespace {

EvalArrays arraysAt(ZV_context *zc, double *x) {
  EvalArrays a = getAppEvalArrays(zc);
  a.x = x;
  return a;
}

}  // namespace

int evaluatePointFC(ZV_context *zc, double *x) { return ZvEvaluateAppFC(zc, arraysAt(zc, x), zc->runControl, 1); }

int evaluatePointFCGA(ZV_context *zc, double *x) { return evalFCGAApp(zc, arraysAt(zc, x), zc->runControl, 1, 1); }

bool startPhaseOver(const ZV_context *zc) {
  const int rc = zc->returnCode;
  const bool limitCode = rc == -402 || rc == -412 || rc == -401 || rc == -411;
  // The clock is consulted last, when neither a host stop nor a limit code has settled the answer.
  return hostEndedSolve(zc) || limitCode || timeLimitReached(zc);
}
