/*
 * Builds two-variable quadratic models with one linear row, either from model terms or through
 * callbacks, and swaps the routine that a solve runs in the augmented Lagrangian slot. The
 * swapping classes install their routine on construction and put the previous one back on
 * destruction, so nested objects must end in reverse order. The probe sits in one variable shared
 * by the whole file, so only one InsideSolve can be in use at a time.
 */
#include "auglag_fixture.h"

#include <cmath>

#include "auglag/auglag_solve.h"
#include "zorvan.h"

namespace altest {
namespace {

void runProjectedGradientMode(ZV_context *zc, int) { augLagrSolveMode(zc, 5); }

std::function<void(ZV_context *)> currentProbe;
void runProbe(ZV_context *zc, int) {
  currentProbe(zc);
  // Set after the probe returns, so the probe still sees the state the solve had on entry.
  zc->solveState = SOLVE_STATE_DONE;
}

int hostFunction(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  auto *h = static_cast<CallbackHost *>(user);
  const double *x = request->x;
  // A failing call is counted and returns before the objective is written; x0 equal to failAbove
  // still succeeds.
  if (x[0] > h->failAbove) {
    ++h->failures;
    return -502;
  }
  const double d0 = x[0] - h->model.target[0];
  const double d1 = x[1] - h->model.target[1];
  *result->obj = d0 * d0 + d1 * d1;
  return 0;
}

int hostGradient(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  auto *h = static_cast<CallbackHost *>(user);
  result->objGrad[0] = 2.0 * (request->x[0] - h->model.target[0]);
  // Only the second entry turns NaN; the first stays valid, and failAbove has no effect on
  // gradients.
  result->objGrad[1] = h->nanGradient ? std::nan("") : 2.0 * (request->x[1] - h->model.target[1]);
  return 0;
}

}  // namespace

void buildSeparableModel(ZV_context *zc, const SeparableModel &model) {
  const int n = static_cast<int>(model.target.size());
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  std::vector<int> vars(n);
  std::vector<double> ones(n, 1.0);
  double constant = 0.0;
  for (int j = 0; j < n; ++j) {
    vars[j] = j;
    // Expands (x - t)^2 into x^2 - 2 t x + t^2. Targets (3, 1) give linear terms -6 and -2 and
    // constant 10, so the reported objective is the true squared distance.
    ASSERT_EQ(ZV_add_obj_linear_term(zc, j, -2.0 * model.target[j]), 0);
    constant += model.target[j] * model.target[j];
  }
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, n, vars.data(), vars.data(), ones.data()), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, constant), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, n, 0, vars.data(), ones.data()), 0);
  // A side at or beyond 1e20 in size counts as absent and is not set.
  if (model.lo > -1e20) {
    ASSERT_EQ(ZV_set_con_lobnd(zc, 0, model.lo), 0);
  }
  if (model.up < 1e20) {
    ASSERT_EQ(ZV_set_con_upbnd(zc, 0, model.up), 0);
  }
}

void buildCallbackModel(ZV_context *zc, CallbackHost *host) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, hostFunction, &cb), 0);
  // The callbacks read the host through this pointer during the solve, so it must outlive the
  // solve; changes to its fields show up in later calls.
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, host), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 0, nullptr, nullptr, hostGradient), 0);
  const int vars[2] = {0, 1};
  const double ones[2] = {1.0, 1.0};
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, vars, ones), 0);
  if (host->model.lo > -1e20) {
    ASSERT_EQ(ZV_set_con_lobnd(zc, 0, host->model.lo), 0);
  }
  if (host->model.up < 1e20) {
    ASSERT_EQ(ZV_set_con_upbnd(zc, 0, host->model.up), 0);
  }
}

InsideSolve::InsideSolve(std::function<void(ZV_context *)> probe)
    : previous_(installAlgorithm(ALGORITHM_AUGLAG, runProbe)) {
  currentProbe = std::move(probe);
}
InsideSolve::~InsideSolve() {
  installAlgorithm(ALGORITHM_AUGLAG, previous_);
  currentProbe = nullptr;
}

ProjectedGradientMode::ProjectedGradientMode()
    : previous_(installAlgorithm(ALGORITHM_AUGLAG, runProjectedGradientMode)) {}
ProjectedGradientMode::~ProjectedGradientMode() { installAlgorithm(ALGORITHM_AUGLAG, previous_); }

void AugLagrSolve::SetUp() {
  capture = std::make_unique<zvtest::OutputCapture>(ctx());
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
}

std::vector<double> AugLagrSolve::solution() const {
  int n = 0;
  ZV_get_number_vars(ctx(), &n);
  std::vector<double> x(static_cast<size_t>(n));
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(ZV_get_var_primal_values_all(ctx(), x.data()), 0);
  return x;
}

}  // namespace altest
