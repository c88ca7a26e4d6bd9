// Value, gradient, Hessian and Hessian-vector product of the augmented
// Lagrangian over the dispatchers. Each returns 0, or 1 when the evaluation
// failed or a derivative was not finite (-502 stored in the context).
#include "auglag/auglag_function.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "auglag/non_finite.h"
#include "eval/dispatchers.h"
#include "linalg/blas.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan.h"

namespace {

constexpr int kSolveStateEvalFC = 1;
constexpr int kSolveStateEvalGA = 2;

// Only prints a notice, on every FC or GA call of a residual model; the evaluation then goes on as
// for any other objective.
void warnLeastSquares(ZV_context *zc) {
  if (evaluatesResiduals(zc)) {
    std::fputs("WARNING: LEAST SQUARES!\n", stdout);
    std::fflush(stdout);
  }
}

// pre_x := the variables of the point, mapped to the application.
void loadPoint(ZV_context *zc, const double *point) {
  // Only the first pre_n entries are copied, because the slacks behind them have no counterpart in
  // the application's problem. The copy has to come before the mapping, which starts from pre_x.
  blasDcopy(zc, zc->pre_n, point, 1, zc->pre_x, 1);
  unscaleSolution(zc, zc->presolveData);
}

// Position of row i's slack in the point, or -1 when the row has none.
int32_t slotOf(const AugLagrState *al, int32_t i) { return al->rowSlot != nullptr ? al->rowSlot[i] : -1; }

// A row without a slot counts as slack 0, so an equality's residual depends on c alone.
double slackOf(const AugLagrState *al, const double *point, int32_t i) {
  const int32_t slot = slotOf(al, i);
  return slot >= 0 ? point[slot] : 0.0;
}

// Sets the subproblem multipliers into the constraint part of pre_l and
// returns the values they replaced.
std::vector<double> swapInMultipliers(ZV_context *zc, const double *subLambda) {
  // Only the pre_m constraint entries are saved and replaced; the bound multipliers behind them in
  // pre_l stay. The caller must write the returned values back.
  std::vector<double> kept(zc->pre_l, zc->pre_l + zc->pre_m);
  for (int32_t i = 0; i < zc->pre_m; ++i) zc->pre_l[i] = subLambda[i];
  return kept;
}

}  // namespace

// The slack is meant to be non-negative, so the residual is 0 exactly when the slack fills the gap
// to the bound. Upper row with c = 3, bound 5, s = 2: 3 - 5 + 2 = 0. A ranged row measures from
// its lower bound; its upper bound enters only as the limit on the slack.
double augLagrResidual(const ZV_context *zc, int32_t i, double c, double s) {
  switch (zc->conType[i]) {
    case BOUND_FREE:
      return 0.0;
    case BOUND_UPPER:
      return c - zc->pre_cUpBnds[i] + s;
    case BOUND_LOWER:
    case BOUND_RANGE:
      return c - zc->pre_cLoBnds[i] - s;
    default:
      return c - zc->pre_cLoBnds[i];
  }
}

// Uses the multipliers and penalty stored in the state, whereas augLagrEvalGA takes them as
// arguments; value and gradient belong together only if the caller passes the same ones. On
// failure phi, cOut and halfResidualSq keep their old contents, but *code is already set.
int augLagrEvalFC(ZV_context *zc, const double *point, double *phi, double *cOut, int *code) {
  AugLagrState *al = augLagrStateOf(zc);
  warnLeastSquares(zc);
  loadPoint(zc, point);
  zc->solveState = kSolveStateEvalFC;
  const int rc = evalCode(ZvEvaluateFC(zc, getEvalArrays(zc), zc->runControl, 0, 1, 1));
  if (code != nullptr) *code = rc;
  // An undefined point (the host's -502, or values that are not finite) is
  // a failed evaluation: the clone rejects such a trial.
  if (rc != 0 && rc != -402 && rc != -412) return 1;
  const int32_t n = zc->pre_n;
  double value = zc->pre_f;
  double half = 0.0;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    // In the elastic mode the penalty acts on the slack itself and c + s is handed out as the
    // constraint value. With multiplier 2, sigma 10 and s = 0.5 the term is 1.25 - 1 = 0.25.
    if (augLagrElastic(al)) {
      const double s = point[n + i];
      value += 0.5 * al->sigma * s * s - al->mult[i] * s;
      half += 0.5 * s * s;
      if (cOut != nullptr) cOut[i] = zc->pre_c[i] + s;
    } else {
      const double r = augLagrResidual(zc, i, zc->pre_c[i], slackOf(al, point, i));
      // With multiplier 2, sigma 10 and r = 0.5 this adds 1 + 1.25 = 2.25. Free rows have r = 0
      // and add nothing.
      value += al->mult[i] * r + 0.5 * al->sigma * r * r;
      half += 0.5 * r * r;
    }
  }
  // Kept without sigma and multipliers, so it measures the plain violation whatever the current
  // penalty is.
  al->halfResidualSq = half;
  *phi = value;
  return 0;
}

int augLagrEvalGA(ZV_context *zc, const double *point, double *grad, double *jacOut, const double *lambda,
                  double sigma) {
  AugLagrState *al = augLagrStateOf(zc);
  warnLeastSquares(zc);
  zc->solveState = kSolveStateEvalGA;
  loadPoint(zc, point);
  const int64_t ga = ZvEvaluateGA(zc, getEvalArrays(zc), zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1);
  // Success is 1 here, while the FC dispatcher above reports it as 0.
  if (evalCode(ga) != 1) return 1;
  const int64_t badGrad = firstNonFinite(zc->app_objGrad, zc->app_n);
  if (badGrad >= 0) {
    zc->returnCode = -502;
    if (zc->options.outlev > 0) {
      logMessage(zc, "\nERROR: Objective gradient element objGrad[%d] is undefined at the current point.\n",
                 static_cast<int>(badGrad));
    }
    // With Jacobian entries present the return is put off, so that an undefined entry there is
    // reported in the same call.
    if (zc->app_nnzJ == 0) return 1;
  }
  const int64_t badJac = firstNonFinite(zc->app_jac, zc->app_nnzJ);
  if (badJac >= 0) {
    zc->returnCode = -502;
    if (zc->options.outlev > 0) {
      logMessage(zc, "\nERROR: Jacobian element jac[%d] is undefined at the current point.\n",
                 static_cast<int>(badJac));
    }
    return 1;
  }
  if (badGrad >= 0) return 1;
  const int32_t n = zc->pre_n;
  const int32_t m = zc->pre_m;
  for (int32_t j = 0; j < n; ++j) grad[j] = zc->pre_objGrad[j];
  // Clears the whole slack part first, since an entry that belongs to no row is not written again
  // below.
  for (int32_t k = n; k < al->pointLen; ++k) grad[k] = 0.0;
  if (augLagrElastic(al)) {
    // Derivative of 0.5 * sigma * s * s - lambda * s with respect to s.
    for (int32_t i = 0; i < m; ++i) grad[n + i] = sigma * point[n + i] - lambda[i];
    if (jacOut != nullptr) {
      for (int64_t k = 0; k < zc->pre_nnzJ; ++k) jacOut[k] = zc->pre_jac[k];
      // The derivative of c + s by its own slack is 1. These entries follow the pre_nnzJ
      // structural ones, so jacOut needs room for pre_nnzJ + pre_m values. The other modes leave
      // jacOut untouched.
      for (int32_t i = 0; i < m; ++i) jacOut[zc->pre_nnzJ + i] = 1.0;
    }
    return 0;
  }
  std::vector<double> shifted(static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) {
    // First-order multiplier lambda + sigma * r: with lambda 2, sigma 10 and r = 0.5 it is 7. The
    // residual reads pre_c from the context, which must therefore belong to this point.
    shifted[i] = lambda[i] + sigma * augLagrResidual(zc, i, zc->pre_c[i], slackOf(al, point, i));
  }
  // Adds the transposed Jacobian times the shifted multipliers entry by entry, so the triplets may
  // come in any order.
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
    grad[zc->pre_jacIndexVars[k]] += zc->pre_jac[k] * shifted[zc->pre_jacIndexCons[k]];
  }
  for (int32_t i = 0; i < m; ++i) {
    const int32_t slot = slotOf(al, i);
    if (slot < 0) continue;
    // The slack enters the residual with + on upper rows and with - on lower and ranged rows,
    // hence the sign.
    grad[slot] = zc->conType[i] == BOUND_UPPER ? shifted[i] : -shifted[i];
  }
  return 0;
}

int augLagrEvalH(ZV_context *zc, int kind, const double *point, const double *subLambda, double *hessOut,
                 double sigma) {
  zc->solveState = kind;
  blasDcopy(zc, zc->pre_n, point, 1, zc->pre_x, 1);
  // These multipliers stay in pre_l after the return; augLagrEvalHV, by contrast, restores the old
  // ones.
  for (int32_t i = 0; i < zc->pre_m; ++i) zc->pre_l[i] = subLambda[i];
  const int hessopt = zc->resolvedHessopt;
  // For a linear model or another hessopt no evaluation is made, and pre_hess is copied below as
  // it stands.
  if (zc->pre_isLinear == 0 && (hessopt == ZV_HESSOPT_EXACT || hessopt == HESSOPT_GAUSS_NEWTON)) {
    unscaleSolution(zc, zc->presolveData);
    if (ZvEvaluateH(zc, kind, getEvalArrays(zc), 0) != 1) return 1;
    for (int64_t k = 0; k < zc->app_nnzH; ++k) {
      // Unlike the gradient and Jacobian checks, an undefined entry does not fail the call or set
      // returnCode; it is replaced by 0 and the loop goes on.
      if (std::isfinite(zc->app_hess[k])) continue;
      if (zc->options.outlev > 3) {
        const int32_t r = zc->app_hessIndexVars1[k];
        const int32_t c = zc->app_hessIndexVars2[k];
        logMessage(zc, "\nWARNING: Hessian element hess[%d] corresponding to\n", static_cast<int>(k));
        if (zc->app_xNames != nullptr) {
          logMessage(zc, "       Row Index    %15s,", zc->app_xNames[r]);
          logMessage(zc, " Column Index  %15s,\n", zc->app_xNames[c]);
        } else {
          logMessage(zc, "       Row Index    %8d,", r);
          logMessage(zc, " Column Index  %8d,\n", c);
        }
        logMessage(zc, "       is undefined at the current point.\n");
        logMessage(zc, "       Setting this Hessian component to 0.\n");
      }
      zc->app_hess[k] = 0.0;
    }
  }
  for (int64_t k = 0; k < zc->pre_nnzH; ++k) hessOut[k] = zc->pre_hess[k];
  // Second derivative of the slack penalty, one diagonal entry per row after the pre_nnzH others;
  // the multiplier term is linear in s and adds nothing.
  for (int32_t i = 0; i < zc->pre_m; ++i) hessOut[zc->pre_nnzH + i] = sigma;
  return 0;
}

int augLagrEvalHV(ZV_context *zc, int kind, const double *point, const double *subLambda, const double *vec,
                  double *out, double sigma) {
  zc->solveState = kind;
  const int32_t n = zc->pre_n;
  // pre_hvVector carries the input vector into the dispatcher and the product back out, so it must
  // be filled before the call.
  for (int32_t j = 0; j < n; ++j) zc->pre_hvVector[j] = vec[j];
  blasDcopy(zc, n, point, 1, zc->pre_x, 1);
  const std::vector<double> kept = swapInMultipliers(zc, subLambda);
  unscaleSolution(zc, zc->presolveData);
  const bool ok = ZvEvaluateH(zc, kind, getEvalArrays(zc), 0) == 1;
  const int64_t bad = ok && zc->app_hessVec != nullptr ? firstNonFinite(zc->app_hessVec, zc->app_n) : -1;
  if (ok && bad >= 0) {
    zc->returnCode = -502;
    if (zc->options.outlev > 0) {
      logMessage(zc, "ERROR: Hessian-vector element Hv[%d] undefined at current point.\n", static_cast<int>(bad));
      logMessage(zc, "       No further progress can be made.\n");
    }
    // An undefined product ends the solve, whereas a failed dispatcher call only returns 1.
    zc->solveState = SOLVE_STATE_DONE;
  }
  if (ok && bad < 0) {
    for (int32_t j = 0; j < n; ++j) out[j] = zc->pre_hvVector[j];
    for (int32_t i = 0; i < zc->pre_m; ++i) out[n + i] = sigma * vec[n + i];
  }
  // Runs on success and failure alike, so the context's own multipliers survive the call.
  for (int32_t i = 0; i < zc->pre_m; ++i) zc->pre_l[i] = kept[i];
  return ok && bad < 0 ? 0 : 1;
}

// Leaves the pre_m constraint entries of lambda alone. At an active lower bound a gradient of 3
// gives -3, while -3 gives 0, because the sign would be wrong for that side. Bounds at or beyond
// bndrange count as absent.
void boundMultiplierEstimate(ZV_context *zc, double *lambda, const double *grad, const double *x) {
  const double range = zc->options.bndrange;
  const double tol = zc->resolvedFeastol;
  double *bound = lambda + zc->pre_m;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    const double lo = zc->pre_xLoBnds[j];
    const double up = zc->pre_xUpBnds[j];
    bound[j] = 0.0;
    if (lo > -range && std::fabs(x[j] - lo) <= tol) {
      bound[j] = std::fmin(0.0, -grad[j]);
    } else if (up < range && std::fabs(x[j] - up) <= tol) {
      bound[j] = std::fmax(0.0, -grad[j]);
    }
  }
}

void augLagrReadBoundDuals(ZV_context *zc, ZV_context *sub) {
  AugLagrState *al = augLagrStateOf(zc);
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    double dual = 0.0;
    // Variable j of the subproblem must be presolved variable j. When the query fails, the
    // previous multiplier is kept.
    if (ZV_get_var_dual_values(sub, 1, &j, &dual) == 0) al->mult[zc->pre_m + j] = dual;
  }
}
