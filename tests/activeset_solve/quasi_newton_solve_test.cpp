// The active-set method with a quasi-Newton Hessian (bfgs, sr1, lbfgs) on
// bound-constrained models through the C interface: each reaches its known
// optimum well inside an iteration cap that a Hessian approximation built
// from wrong gradient differences does not meet.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;

constexpr int kIterationCap = 150;

// HS038 (Wood's function) on [-10, 10]^4 from (-3, -1, -3, -1): (1, 1, 1, 1), f = 0.
int hs038Fc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  // The test's start gives a = b = -10, so f = 10000 + 16 + 9000 + 16 + 80.8 + 79.2 = 19192, far
  // above the optimum of 0.
  const double *x = rq->x;
  const double a = x[1] - x[0] * x[0], b = x[3] - x[2] * x[2];
  *rs->obj = 100 * a * a + (1 - x[0]) * (1 - x[0]) + 90 * b * b + (1 - x[2]) * (1 - x[2]) +
             10.1 * ((x[1] - 1) * (x[1] - 1) + (x[3] - 1) * (x[3] - 1)) + 19.8 * (x[1] - 1) * (x[3] - 1);
  return 0;
}

// Chain rule on the terms of hs038Fc, so a change there needs the same change here: 90 b^2 gives
// -360 x2 b, and 10.1 doubled gives 20.2. At the start the entries are -12008, -2080, -10808 and
// -1880.
int hs038Ga(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  const double a = x[1] - x[0] * x[0], b = x[3] - x[2] * x[2];
  rs->objGrad[0] = -400 * x[0] * a - 2 * (1 - x[0]);
  rs->objGrad[1] = 200 * a + 20.2 * (x[1] - 1) + 19.8 * (x[3] - 1);
  rs->objGrad[2] = -360 * x[2] * b - 2 * (1 - x[2]);
  rs->objGrad[3] = 180 * b + 20.2 * (x[3] - 1) + 19.8 * (x[1] - 1);
  return 0;
}

// HS110 on [2.001, 9.999]^10 from 9: every x_i = 9.35025655, f = -45.7784697.
int hs110Fc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  double sum = 0.0, prod = 1.0;
  for (int i = 0; i < 10; ++i) {
    // Both logs need 2 < x_i < 10. The model's bounds 2.001 and 9.999 keep each argument at about
    // 0.001 or more.
    const double a = std::log(rq->x[i] - 2), b = std::log(10 - rq->x[i]);
    sum += a * a + b * b;
    prod *= rq->x[i];
  }
  *rs->obj = sum - std::pow(prod, 0.2);
  return 0;
}

int hs110Ga(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  double prod = 1.0;
  for (int i = 0; i < 10; ++i) prod *= rq->x[i];
  // The derivative of prod^0.2 by x_i is 0.2 * prod^0.2 / x_i, so one power serves all ten
  // entries. At x_i = 9, q is 81 and the entry is 0.556 - 0 - 1.8 = -1.244, which drives x up
  // toward 9.35.
  const double q = std::pow(prod, 0.2);
  for (int i = 0; i < 10; ++i) {
    const double x = rq->x[i];
    rs->objGrad[i] = 2 * std::log(x - 2) / (x - 2) - 2 * std::log(10 - x) / (10 - x) - 0.2 * q / x;
  }
  return 0;
}

// Returns void because ASSERT_EQ leaves the function with a plain return. The objective is
// registered first, since attaching the gradient needs the handle it stores in cb.
void boundedModel(ZV_context *zc, const V &lo, const V &up, const V &x0, ZV_eval_routine fc, ZV_eval_routine ga) {
  zvtest::variables(zc, lo, up, x0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, fc, &cb), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 0, nullptr, nullptr, ga), 0);
}

// The length of x sets how many values the test reads back and compares, so boundMultipliers must
// be equally long. Its entries are zero where no bound is active.
struct BoundCase {
  const char *name;
  std::function<void(ZV_context *)> build;
  V x;
  double f;
  V boundMultipliers;  // sign: grad f + lambda = 0
};

// Rosenbrock with x1 <= 0.5: x1 at its bound, x0 from
// -400 x0 (0.5 - x0^2) - 2 (1 - x0) = 0, multiplier -df/dx1.
constexpr double kRosenX0 = 0.7085595037613498;

}  // namespace

TEST(ActiveSetQuasiNewton, BoundConstrainedModelsReachTheirOptimum) {
  const BoundCase cases[] = {
      {"hs038",
       [](ZV_context *zc) { boundedModel(zc, V(4, -10.0), V(4, 10.0), {-3, -1, -3, -1}, hs038Fc, hs038Ga); },
       V(4, 1.0), 0.0, V(4, 0.0)},
      {"hs110", [](ZV_context *zc) { boundedModel(zc, V(10, 2.001), V(10, 9.999), V(10, 9.0), hs110Fc, hs110Ga); },
       V(10, 9.35025655), -45.7784697, V(10, 0.0)},
      {"bounded rosenbrock",
       [](ZV_context *zc) {
         zvtest::buildRosenbrock(zc);
         // The free minimum (1, 1) violates this bound, so it is active at the solution. There
         // df/dx1 = 200 * (0.5 - 0.50206) = -0.411, which makes the multiplier +0.411.
         ASSERT_EQ(ZV_set_var_upbnd(zc, 1, 0.5), 0);
       },
       {kRosenX0, 0.5}, 100 * std::pow(0.5 - kRosenX0 * kRosenX0, 2) + std::pow(1 - kRosenX0, 2),
       {0.0, 200 * (kRosenX0 * kRosenX0 - 0.5)}},
  };
  for (const BoundCase &c : cases) {
    for (int hessopt : {ZV_HESSOPT_BFGS, ZV_HESSOPT_SR1, ZV_HESSOPT_LBFGS}) {
      SCOPED_TRACE(std::string(c.name) + " hessopt " + std::to_string(hessopt));
      // A fresh context for each pair keeps one Hessian option's result out of the next run. The
      // capture is declared after it and so is destroyed first.
      zvtest::ContextFixture ctx;
      zvtest::OutputCapture out(ctx.get());
      c.build(ctx.get());
      ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG), 0);
      ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_HESSOPT, hessopt), 0);
      ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_MAXIT, kIterationCap), 0);
      const size_t n = c.x.size();
      V x(n), lambda(n);
      int status = 0, iterations = 0;
      double f = 0.0;
      EXPECT_EQ(ZV_solve(ctx.get()), 0) << out.text();
      ZV_get_solution(ctx.get(), &status, &f, x.data(), lambda.data());
      ZV_get_number_iters(ctx.get(), &iterations);
      // Relative above magnitude 1 and absolute below: hs110 may miss by 4.6e-5, hs038 by 1e-6.
      EXPECT_NEAR(f, c.f, 1e-6 * std::fmax(1.0, std::fabs(c.f))) << iterations;
      for (size_t j = 0; j < n; ++j) {
        EXPECT_NEAR(x[j], c.x[j], 1e-4 * std::fmax(1.0, std::fabs(c.x[j]))) << "x" << j;
        EXPECT_NEAR(lambda[j], c.boundMultipliers[j], 1e-4) << "lambda" << j;
      }
    }
  }
}
