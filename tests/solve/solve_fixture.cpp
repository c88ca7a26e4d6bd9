/*
 * Builds a separable quadratic over a box from three host evaluation routines and minimises it
 * with a small gradient loop on the solver's presolved arrays. The BoxHost travels as the
 * callback's user pointer, so the routines read the size, the planned failures and the gradient
 * error afresh at each call; a test may change the last two after setup, and the host must outlive
 * the solves. The loop reaches the routines through the dispatchers and leaves its point,
 * multipliers and status in the context.
 */
#include "solve_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "presolve/problem/scaling_bracket.h"

namespace solvetest {

namespace {

int boxFunction(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  auto *h = static_cast<BoxHost *>(user);
  if (h->funcCalls == 0 && h->duringFirstEval) h->duringFirstEval();
  // The count rises on failure too: with failingEvals = 3, calls one to three see 0, 1 and 2 and
  // fail, and the fourth sees 3 and returns a value.
  if (h->funcCalls++ < h->failingEvals) return -502;
  double f = 0.0;
  for (int j = 0; j < h->n; ++j) f += (request->x[j] - (j + 1)) * (request->x[j] - (j + 1));
  *result->obj = f;
  return 0;
}

int boxGradient(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  auto *h = static_cast<BoxHost *>(user);
  for (int j = 0; j < h->n; ++j) result->objGrad[j] = 2.0 * (request->x[j] - (j + 1));
  result->objGrad[0] += h->gradientError;
  return 0;
}

int boxHessian(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  auto *h = static_cast<BoxHost *>(user);
  for (int j = 0; j < h->n; ++j) result->hess[j] = 2.0 * *request->sigma;
  return 0;
}

}  // namespace

void buildBoxModel(ZV_context *zc, BoxHost *host) {
  const int n = host->n;
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  std::vector<double> lo(n, host->lo), up(n, host->up);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, lo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, up.data()), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, boxFunction, &cb), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, host), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 0, nullptr, nullptr, boxGradient), 0);
  std::vector<int> diag(n);
  for (int j = 0; j < n; ++j) diag[j] = j;
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, n, diag.data(), diag.data(), boxHessian), 0);
}

// The objective is separable, so clamping each coordinate alone gives the optimum: the default box
// [0, 2.5] with n = 4 yields 1, 2, 2.5, 2.5.
std::vector<double> boxOptimum(const BoxHost &host) {
  std::vector<double> x(host.n);
  for (int j = 0; j < host.n; ++j) x[j] = std::min(std::max(j + 1.0, host.lo), host.up);
  return x;
}

void projectedGradient(ZV_context *zc, int) {
  const int n = zc->pre_n;
  const int m = zc->pre_m;
  const EvalArraySet set = getEvalArrays(zc);
  double pgNorm = 0.0;
  for (int iter = 0; iter < 200; ++iter) {
    // The step below changes pre_x alone, so the point is unscaled again before each evaluation.
    unscaleSolution(zc, zc->presolveData);
    if (evalCode(evalFCGA(zc, set, zc->runControl, 0, 1, 1, 1)) != 0) {
      zc->solveState = SOLVE_STATE_DONE;
      zc->returnCode = -502;
      return;
    }
    zc->nIters = iter;
    pgNorm = 0.0;
    for (int j = 0; j < n; ++j) {
      // A full gradient step clipped to the box: at an upper bound with a negative gradient
      // nothing moves, so the norm vanishes at the constrained optimum as well.
      const double moved = std::clamp(zc->pre_x[j] - zc->pre_objGrad[j], zc->pre_xLoBnds[j], zc->pre_xUpBnds[j]);
      pgNorm = std::max(pgNorm, std::fabs(moved - zc->pre_x[j]));
    }
    if (pgNorm < 1e-10) break;
    // Step 1/L with L = 2 times the objective's scale factor.
    const double step = 0.5 / std::max(zc->scaleFactors != nullptr ? zc->scaleFactors[m] : 1.0, 1e-12);
    // With scale factor 1 the step is 0.5 and lands at once: x = 0.5 with target 1 has gradient -1
    // and moves to 1.
    for (int j = 0; j < n; ++j) {
      zc->pre_x[j] = std::clamp(zc->pre_x[j] - step * zc->pre_objGrad[j], zc->pre_xLoBnds[j], zc->pre_xUpBnds[j]);
    }
  }
  for (int j = 0; j < n; ++j) {
    const bool atBound = zc->pre_x[j] <= zc->pre_xLoBnds[j] || zc->pre_x[j] >= zc->pre_xUpBnds[j];
    // Bound multipliers follow the m constraint multipliers. Unscaled, x3 = 2.5 has gradient 2
    // (2.5 - 4) = -3, hence multiplier 3.
    zc->pre_l[m + j] = atBound ? -zc->pre_objGrad[j] : 0.0;
  }
  zc->absOptError = pgNorm;
  zc->optErrorScale = 1.0;
  zc->returnCode = 0;
  zc->solveState = SOLVE_STATE_DONE;
}

void BoxSolve::expectBoxOptimum() const {
  std::vector<double> x(host.n);
  ASSERT_EQ(ZV_get_var_primal_values_all(ctx(), x.data()), 0);
  const std::vector<double> expect = boxOptimum(host);
  for (int j = 0; j < host.n; ++j) EXPECT_NEAR(x[j], expect[j], 1e-8) << j;
}

void BoxSolve::SetUp() {
  buildBoxModel(ctx(), &host);
  capture = std::make_unique<zvtest::OutputCapture>(ctx());
}

}  // namespace solvetest
