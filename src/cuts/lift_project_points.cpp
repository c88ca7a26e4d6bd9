// Model evaluations at the points of a lift-and-project membership LP: a
// failed evaluation puts the context's return code and solve state back and
// is tried once more at the point clamped into the variable bounds; the
// context's own point and values are kept aside and put back afterwards.
#include "cuts/lift_project_points.h"

#include <algorithm>

#include "eval/dispatchers.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_eval.h"

namespace {

// On success and on failure alike, ctx's presolved point stays at p; putting the earlier point
// back is left to LiftProjectSavedPoint. The return code and solve state are put back here on both
// outcomes, so a trial point that cannot be evaluated leaves no error code behind.
bool evaluateOnce(ZV_context *ctx, const double p[]) {
  std::copy(p, p + ctx->pre_n, ctx->pre_x);
  unscaleSolution(ctx, ctx->presolveData);
  const int32_t returnCode = ctx->returnCode, solveState = ctx->solveState;
  ctx->solveState = EVALFC;
  const EvalArraySet set = getEvalArrays(ctx);
  const bool ok = evalCode(evalFCGA(ctx, set, ctx->runControl, 0, 1, 1, 1)) == 0;
  ctx->returnCode = returnCode;
  ctx->solveState = solveState;
  return ok;
}

// A null source leaves the buffer sized but unfilled. copyBack skips a null target in turn, so an
// array the context does not have is passed over both ways.
template <typename T>
void copyInto(ZV_context *ctx, WorkArray<T> &to, const T *from, int64_t n) {
  to.resize(ctx, n);
  if (from != nullptr) std::copy(from, from + n, to.data());
}

template <typename T>
void copyBack(const WorkArray<T> &from, T *to, int64_t n) {
  if (to != nullptr) std::copy(from.data(), from.data() + n, to);
}

}  // namespace

// The clamp writes into p itself, so a caller that linearises at p afterwards uses the point the
// values belong to. With an upper bound of 5, a failed p[j] of 5.0000001 is retried at 5. After a
// second failure p stays clamped.
bool liftProjectEvaluate(ZV_context *ctx, double p[]) {
  if (evaluateOnce(ctx, p)) return true;
  for (int32_t j = 0; j < ctx->pre_n; ++j) p[j] = std::min(std::max(p[j], ctx->pre_xLoBnds[j]), ctx->pre_xUpBnds[j]);
  return evaluateOnce(ctx, p);
}

// The buffers start with one entry and get their real lengths in the body.
LiftProjectSavedPoint::LiftProjectSavedPoint(ZV_context *ctx)
    : ctx_(ctx), appX_(ctx, 1), appL_(ctx, 1), appC_(ctx, 1), appGrad_(ctx, 1), appJac_(ctx, 1), preX_(ctx, 1),
      preL_(ctx, 1), preC_(ctx, 1), preGrad_(ctx, 1), preJac_(ctx, 1) {
  const int64_t n = ctx->app_n, m = ctx->app_m, pn = ctx->pre_n, pm = ctx->pre_m;
  copyInto(ctx, appX_, ctx->app_x, n);
  copyInto(ctx, appL_, ctx->app_l, n + m);
  copyInto(ctx, appC_, ctx->app_c, m);
  copyInto(ctx, appGrad_, ctx->app_objGrad, n);
  copyInto(ctx, appJac_, ctx->app_jac, ctx->app_nnzJ);
  copyInto(ctx, preX_, ctx->pre_x, pn);
  copyInto(ctx, preL_, ctx->pre_l, pn + pm);
  copyInto(ctx, preC_, ctx->pre_c, pm);
  copyInto(ctx, preGrad_, ctx->pre_objGrad, pn);
  copyInto(ctx, preJac_, ctx->pre_jac, ctx->pre_nnzJ);
  appF_ = ctx->app_f;
  preF_ = ctx->pre_f;
  transformState_ = ctx->transformState;
  returnCode_ = ctx->returnCode;
  solveState_ = ctx->solveState;
}

// Lengths are read from the context again, so its dimensions and Jacobian counts must be those of
// construction. The class has no destructor that calls this; the owner must. It only reads the
// copies, so it can be repeated.
void LiftProjectSavedPoint::restore() const {
  ZV_context *ctx = ctx_;
  const int64_t n = ctx->app_n, m = ctx->app_m, pn = ctx->pre_n, pm = ctx->pre_m;
  copyBack(appX_, ctx->app_x, n);
  copyBack(appL_, ctx->app_l, n + m);
  copyBack(appC_, ctx->app_c, m);
  copyBack(appGrad_, ctx->app_objGrad, n);
  copyBack(appJac_, ctx->app_jac, ctx->app_nnzJ);
  copyBack(preX_, ctx->pre_x, pn);
  copyBack(preL_, ctx->pre_l, pn + pm);
  copyBack(preC_, ctx->pre_c, pm);
  copyBack(preGrad_, ctx->pre_objGrad, pn);
  copyBack(preJac_, ctx->pre_jac, ctx->pre_nnzJ);
  ctx->app_f = appF_;
  ctx->pre_f = preF_;
  ctx->transformState = transformState_;
  ctx->returnCode = returnCode_;
  ctx->solveState = solveState_;
}
