/*
 * Hands out pointers into the context's own arrays, so results written through them land there
 * directly. Residuals replace constraint values and Jacobian in the application space only; the
 * algorithm space has no such switch.
 */
#include "eval/eval_protocol.h"

bool evaluatesResiduals(const ZV_context *zc) { return zc->leastSquares != 0 && zc->rsd_n > 0; }

EvalArrays getAppEvalArrays(ZV_context *zc) {
  const bool residuals = evaluatesResiduals(zc);
  return {zc->app_x,       zc->app_l, &zc->app_f, residuals ? zc->rsd_r : zc->app_c, zc->app_objGrad,
          residuals ? zc->rsd_jac : zc->app_jac, zc->app_hess, zc->app_hessVec};
}

EvalArrays getAlgEvalArrays(ZV_context *zc) {
  return {zc->pre_x, zc->pre_l, &zc->pre_f, zc->pre_c, zc->pre_objGrad, zc->pre_jac, zc->pre_hess, zc->pre_hvVector};
}

EvalArraySet getEvalArrays(ZV_context *zc) { return {getAppEvalArrays(zc), getAlgEvalArrays(zc)}; }
