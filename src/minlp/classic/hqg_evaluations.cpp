// Evaluations of the hybrid method at a point: objective and constraint
// values, then first derivatives (finite differences where asked for).
// Outcomes: nothing on success; on failure the state's line, state 17 and
// -502, or the context's last code when the evaluation failed otherwise.
#include "eval/app_evaluations.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_gradients.h"
#include "minlp/classic/hqg_steps.h"
#include "output/message.h"

namespace {

constexpr int32_t kEvaluationError = -502;

const char *failureLine(int32_t state) {
  switch (state) {
    case HQG_STATE_EVAL_ROOT_FC:
      return "*** Error evaluating functions.\n";
    case HQG_STATE_EVAL_FIXED_FC:
    case HQG_STATE_EVAL_FEAS_FC:
      return "*** Error evaluating FC.\n";
    default:
      return "*** Error evaluating gradients.\n";
  }
}

HqgStep fail(MINLPhqg *hqg, int32_t state, int code) {
  logMessage(hqg->pCtx, "%s", failureLine(state));
  return hqgEnd(hqg, code == kEvaluationError ? kEvaluationError : hqg->pCtx->returnCode);
}

}  // namespace

// A least-squares model evaluates residuals and their Jacobian, which go to
// the context's residual arrays rather than the caller's m-sized ones.
HqgStep hqgEvaluateFC(HqgCall &call, int32_t state) {
  MINLPhqg *hqg = call.hqg;
  ZV_context *ctx = hqg->pCtx;
  hqg->nState = state;
  double *values = evaluatesResiduals(ctx) ? ctx->rsd_r : call.c;
  const int code = callbackForFC(ctx, 1, call.x, call.obj, values, ctx->runControl);
  if (code != 0) return fail(hqg, state, code);
  return std::nullopt;
}

HqgStep hqgEvaluateGA(HqgCall &call, int32_t state) {
  MINLPhqg *hqg = call.hqg;
  ZV_context *ctx = hqg->pCtx;
  hqg->nState = state;
  const bool residuals = evaluatesResiduals(ctx);
  double *jac = residuals ? ctx->rsd_jac : call.jac;
  const int code = callbackForGAFinDiff(ctx, call.x, residuals ? ctx->rsd_r : nullptr, call.objGrad, jac, nullptr);
  if (code != 0) return fail(hqg, state, code);
  return std::nullopt;
}
