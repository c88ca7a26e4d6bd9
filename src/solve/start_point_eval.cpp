#include "solve/start_point_eval.h"

#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"

namespace {

EvalArrays arraysAt(ZV_context *zc, double *x) {
  EvalArrays a = getAppEvalArrays(zc);
  a.x = x;
  return a;
}

}  // namespace

int evaluatePointFC(ZV_context *zc, double *x) { return ZvEvaluateAppFC(zc, arraysAt(zc, x), zc->runControl, 1); }

int evaluatePointFCGA(ZV_context *zc, double *x) { return evalFCGAApp(zc, arraysAt(zc, x), zc->runControl, 1, 1); }
