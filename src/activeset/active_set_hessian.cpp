// The Hessian request of the active-set method: the constraint multipliers
// from the row multipliers, then nothing when the Hessian at x is current,
// the quasi-Newton update under bfgs, sr1 and lbfgs, or an evaluation whose
// undefined entries are set to 0. Outcome 0, or 1 when the evaluation failed.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_derivatives.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/presolved_evaluation.h"
#include "activeset/quasinewton/quasi_newton_update.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

constexpr double kLowerOnlyMultiplier = -1.0, kUpperOnlyMultiplier = 1.0;  // SQP start multipliers
constexpr int kHessianWarningOutlev = 3;

// True when the Hessian request can stop early. A rejected step leaves x in place, and without
// rows there are no multipliers that could have changed either; with rows the Hessian is computed
// again. Later LPs of one series and SQP iterations also skip it here.
bool hessianCurrent(const ZV_context *zc, const ActiveSetState &as) {
  if (zc->pre_isLinear != 0) return true;
  if (as.stepAccepted == 0 && as.rows.nRows == 0) return true;
  return as.lpSeriesCount > 1 || as.repeatLpCount > 1 || as.sqpIteration != 0;
}

// A constant Hessian needs one evaluation. The Gauss-Newton matrix of a linear least-squares
// problem has its own counter, so it is tested apart from nHEvals.
bool constantHessianEvaluated(const ZV_context *zc) {
  const bool lpOrQp = zc->pre_isLinear != 0 || zc->quadraticObjLinearCons != 0;
  if (lpOrQp && zc->nHEvals > 0) return true;
  return zc->pre_isLinearLeastSquares != 0 && zc->nGNHEvals > 0;
}

void warnUndefinedHessianEntry(ZV_context *zc, int64_t k) {
  const int32_t row = zc->app_hessIndexVars1[k], col = zc->app_hessIndexVars2[k];
  logMessage(zc, "\nWARNING: Hessian element hess[%lld] corresponding to\n", static_cast<long long>(k));
  logRowColumnLines(zc, zc->app_xNames, row, zc->app_xNames, col);
  logMessage(zc, "       is undefined at the current point.\n");
  logMessage(zc, "       Setting this Hessian component to 0.\n");
}

}  // namespace

// The constraint multipliers of the Hessian from the row multipliers.
static void rowsToHessianMultipliers(ZV_context *zc, const OneSidedRowForm &rows, const double *rowMult) {
  // Only the per-constraint output is requested. It lands in pre_l, which the quasi-Newton request
  // below reads as lambda.
  SplitMultiplierInput in;
  in.n = zc->pre_n;
  in.m = zc->pre_m;
  in.conType = zc->conType;
  in.y = rowMult;
  splitToConMultipliers(zc, rows, in, nullptr, zc->pre_l, nullptr);
}

// With sqpFlag 1 the values already in pre_l are used and rowMult is not read. pre_x and
// solveState are overwritten even when nothing is evaluated.
int evalActiveSetHessian(ZV_context *zc, ActiveSetState &as, int sqpFlag, int evalType, const double *x,
                         double *rowMult) {
  const int32_t n = zc->pre_n;
  zc->solveState = evalType;
  std::copy(x, x + n, zc->pre_x);
  if (sqpFlag == 0) {
    rowsToHessianMultipliers(zc, as.rows, rowMult);
    // Tested after the conversion, so pre_l is refreshed even when the Hessian is kept.
    if (hessianCurrent(zc, as)) return 0;
  } else if (as.iterationCount == 0 && zc->dualInitMissing != 0) {
    // Without a dual start, the first SQP iteration pushes one-sided multipliers away from zero:
    // for type 1 a value of 0 becomes -1 while -3 stays, for type 2 a value of 0 becomes 1 while 4
    // stays.
    for (int32_t c = 0; c < zc->pre_m; ++c) {
      double &l = zc->pre_l[c];
      if (zc->conType[c] == 1) l = std::min(l, kLowerOnlyMultiplier);
      if (zc->conType[c] == 2) l = std::max(l, kUpperOnlyMultiplier);
    }
  }
  const int hessopt = zc->resolvedHessopt;
  const bool quasiNewton = hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1 || hessopt == ZV_HESSOPT_LBFGS;
  if ((evalType == EVALH || evalType == EVALH_NO_F) && quasiNewton) {
    QuasiNewtonRequest rq;
    rq.n = n;
    rq.method = hessopt;
    rq.iterationCount = as.iterationCount;
    rq.dense = zc->pre_hess;
    rq.step = as.step;
    rq.y = as.work[0];
    rq.Bs = as.work[1];
    rq.r = as.work[2];
    rq.lambda = zc->pre_l;
    quasiNewtonUpdate(zc, rq);
    return 0;
  }
  if (hessopt != ZV_HESSOPT_EXACT && hessopt != HESSOPT_GAUSS_NEWTON) return 0;
  // The scaling pair still runs although nothing is evaluated. A QP subproblem of an SQP is
  // evaluated again whatever the counters say.
  if (constantHessianEvaluated(zc) && zc->isSqpQpSubproblem == 0) {
    unscaleSolution(zc, zc->presolveData);
    setupScaling(zc, getAlgEvalArrays(zc));
    return 0;
  }
  // Evaluation and mapping happen between unscaling and setupScaling, so each way out from here,
  // the failure included, must call setupScaling.
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet set = getEvalArrays(zc);
  const int ok = ZvEvaluateH(zc, evalType, set, 1);
  if (ok != 1) {
    setupScaling(zc, set.alg);
    return 1;
  }
  // Entries are cleaned before the mapping so that no NaN or infinity reaches the presolved
  // Hessian. This is not a failure, and the warning appears only outside SQP iterations.
  for (int64_t k = 0; k < zc->app_nnzH; ++k) {
    if (std::isfinite(zc->app_hess[k])) continue;
    zc->app_hess[k] = 0.0;
    if (sqpFlag == 0 && zc->options.outlev > kHessianWarningOutlev) warnUndefinedHessianEntry(zc, k);
  }
  mapHEvalToPresolved(zc, set);
  setupScaling(zc, set.alg);
  return 0;
}
