// Hessian of the Lagrangian for the barrier step: exact or Gauss-Newton
// from the evaluation (a QP reuses its stored Hessian), undefined entries
// set to 0 with a warning above outlev 3, scaled by the penalty; then the
// slack diagonal Sigma = lambda s. Under bfgs, sr1 and lbfgs the quasi-Newton
// store is updated instead.
#include "interior/derivatives/barrier_hessian.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "eval/dispatchers.h"
#include "eval/max_sign.h"
#include "interior/multipliers/barrier_multiplier_map.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/derivatives/barrier_quasi_newton.h"
#include "interior/state/barrier_state.h"
#include "output/message.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

// Brings the curvature data up to date for one barrier step. barrierEvalHessian updates the
// quasi-Newton store or has evaluateHessian refresh pre_hess, either by rebuilding a stored
// quadratic or by a new evaluation. On the evaluated path the penalty scale is divided out of the
// multipliers beforehand and multiplied into the values afterwards, so both places must test the
// same conditions. A failed evaluation returns before hessMu and the slack arrays change.
constexpr double kInvFactor = 4503599627370496.0;  // 2^52
constexpr int kHessianWarnOutlev = 3;

bool quasiNewton(int hessopt) {
  return hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1 || hessopt == ZV_HESSOPT_LBFGS;
}

// While this holds, the penalty scale is left out on both sides: without the objective the Hessian
// is linear in the multipliers, so dividing and multiplying back would cancel.
bool noFSwitched(const ZV_context *zc) {
  return zc->options.hessian_no_f == ZV_HESSIAN_NO_F_ALLOW && zc->barrierState->switchMode != 0;
}

void zeroUndefinedEntries(ZV_context *zc) {
  const bool warn = zc->options.outlev > kHessianWarnOutlev;
  for (int64_t k = 0; k < zc->app_nnzH && zc->app_hess != nullptr; ++k) {
    if (std::isfinite(zc->app_hess[k])) continue;
    if (warn) {
      const int32_t row = zc->app_hessIndexVars1[k], col = zc->app_hessIndexVars2[k];
      logMessage(zc, "\nWARNING: Hessian element hess[%d] corresponding to\n", static_cast<int>(k));
      if (zc->app_xNames != nullptr) {
        logMessage(zc, "       Row Index    %15s,", zc->app_xNames[row]);
        logMessage(zc, " Column Index  %15s,\n", zc->app_xNames[col]);
      } else {
        logMessage(zc, "       Row Index    %8d,", row);
        logMessage(zc, " Column Index  %8d,\n", col);
      }
      logMessage(zc, "       is undefined at the current point.\n");
      logMessage(zc, "       Setting this Hessian component to 0.\n");
    }
    zc->app_hess[k] = 0.0;
  }
  // pre_hess has been filled by the evaluation already, so clearing the application entry alone
  // would leave the undefined value in it.
  for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
    if (!std::isfinite(zc->pre_hess[k])) zc->pre_hess[k] = 0.0;
  }
}

// The values are built anew each time because barrierEvalHessian multiplies pre_hess by
// penaltyScale in place; keeping them would compound a scale of 0.1 to 0.01 on the second call. In
// switched mode the linear constraints add no curvature, so zeros remain.
void rebuildStoredHessian(ZV_context *zc) {
  if (zc->barrierState->switchMode != 0) {
    std::fill(zc->pre_hess, zc->pre_hess + zc->pre_nnzH, 0.0);
    return;
  }
  buildPresolvedHessian(zc);
  if (zc->objGoal == 1) negateHEval(zc, zc->pre_n, zc->pre_m, zc->pre_nnzH, getAlgEvalArrays(zc));
  if (zc->options.scale != ZV_SCALE_NEVER) {
    scaleHessianValues(zc, &zc->transformState, zc->pre_varScaleFactors, zc->pre_m, zc->scaleFactors, zc->pre_nnzH,
                       zc->pre_hess, zc->pre_hessIndexVars1, zc->pre_hessIndexVars2);
  }
}

// 1 on success.
int evaluateHessian(ZV_context *zc, int type, const double *x, const double *lambda) {
  BarrierState *bs = zc->barrierState;
  std::copy(x, x + zc->pre_n, zc->pre_x);
  barrierToAppMultipliers(zc, lambda, zc->pre_l);
  const bool reuse = zc->quadraticObjLinearCons != 0 && zc->nHEvals > 0 && zc->isSqpQpSubproblem == 0;
  if (reuse) {
    rebuildStoredHessian(zc);
    return 1;
  }
  if (bs->penaltyActive != 0 && !noFSwitched(zc)) {
    // With scale 0.1, a multiplier 0.2 is passed as 2; multiplying Hf + 2 Hc by 0.1 later gives
    // 0.1 Hf + 0.2 Hc, so only the objective ends up scaled.
    for (int32_t i = 0; i < zc->pre_m; ++i) zc->pre_l[i] /= bs->penaltyScale;
  }
  unscaleSolution(zc, zc->presolveData);
  if (ZvEvaluateH(zc, type, getEvalArrays(zc), 0) != 1) return 0;
  zeroUndefinedEntries(zc);
  return 1;
}

}  // namespace

int barrierEvalHessian(ZV_context *zc, int type, const double *x, const double *lambda, double *slackDiag) {
  BarrierState *bs = zc->barrierState;
  const int hessopt = zc->resolvedHessopt;
  zc->solveState = type;
  if (quasiNewton(hessopt)) {
    std::copy(x, x + zc->pre_n, zc->pre_x);
    barrierToAppMultipliers(zc, lambda, zc->pre_l);
    barrierQuasiNewtonUpdate(zc);
  }
  const bool exact = hessopt == ZV_HESSOPT_EXACT || hessopt == HESSOPT_GAUSS_NEWTON;
  if (exact && zc->pre_isLinear == 0) {
    if (evaluateHessian(zc, type, x, lambda) == 0) return 1;
  }
  bs->hessMu = bs->stepCount > 0 ? bs->mu : bs->muPrev;
  if (exact && zc->pre_isLinear == 0 && bs->penaltyActive != 0 && bs->penaltyScale != 1.0 && !noFSwitched(zc)) {
    for (int64_t k = 0; k < zc->pre_nnzH; ++k) zc->pre_hess[k] *= bs->penaltyScale;
  }
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const bool ineq = i < bs->numIneqRows;
    // Bound slacks follow the inequality slacks directly in slackDiag, though not in x: with 3
    // inequality rows, i = 4 is the second bound slack. Cone slacks have no entry here.
    const int32_t row = ineq ? bs->numEqRows + i : boundRowBegin(bs) + (i - bs->numIneqRows);
    const int32_t pos = ineq ? ineqSlackBegin(bs) + i : boundSlackBegin(bs) + (i - bs->numIneqRows);
    const double s = x[pos], l = lambda[row];
    slackDiag[i] = std::max(DBL_EPSILON, l * s);
    // This is s / l, not the reciprocal of l s: l = 4 and s = 0.5 give a diagonal of 2 and 0.125
    // here. For l <= 0 the factor 2^52 acts as a multiplier of DBL_EPSILON and avoids a division
    // by zero.
    bs->slackDiagInv[i] = l > 0.0 ? s / l : s * kInvFactor;
  }
  return 0;
}
