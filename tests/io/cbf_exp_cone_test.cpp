// The exponential-cone callback: values and derivatives of both cones at
// points on their boundary, the irregular points, request types it refuses,
// and the evaluation of a loaded model and of its clone through the
// evaluation layer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "cbf_test_support.h"
#include "context/clone.h"
#include "context/model_instance.h"
#include "eval/app_evaluations.h"
#include "eval/eval_callback.h"
#include "io/exp_cone_callbacks.h"
#include "io/exp_cone_data.h"
#include "io/problem_readers.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// Loads a small CBF model with one EXP and one EXP* cone and checks its evaluation, first by
// calling the routines directly, then through the evaluation layer. The fixture's call method
// builds a request, refills the result arrays and runs a routine on the model's first callback;
// the tests compare c, jac and hess with closed forms, differences or a marker value. The clone
// must pass the same checks as the loaded model.
constexpr double E = 2.718281828459045;
// The marker the routines write for an irregular entry. It is a finite number, so an IEEE infinity
// or a NaN compares unequal to it.
constexpr double INF = DBL_MAX;

// x0..x2 in EXP (constraint 0), x3..x5 in EXP* (constraint 1).
const std::string kCones = "VER\n1\nOBJSENSE\nMIN\nVAR\n6 2\nEXP 3\nEXP* 3\n";

// Cone k owns variables 3k to 3k+2, the same entries of jac and hess, and c[k]; the index
// arithmetic in the tests rests on that.
class ExpCones : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::OutputCapture out(zc.get());
    ASSERT_EQ(loadCbfProblem(zc.get(), cbftest::writeFile(kCones).c_str()), 0) << out.text();
  }
  // Runs one routine at x with lambda; the result arrays carry one spare
  // entry past the two cones' entries, which must stay untouched.
  int call(ZV_eval_routine routine, int type, const std::vector<double> &x) {
    // Refilled on each call, so a test that needs an earlier result must copy it first.
    c.assign(3, -7.0);
    jac.assign(7, -7.0);
    hess.assign(7, -7.0);
    EvalRequest rq{type, 0, x.data(), lambda, nullptr, nullptr};
    EvalResult rs{nullptr, c.data(), nullptr, jac.data(), hess.data(), nullptr, nullptr, nullptr};
    return routine(zc.get(), zc->model->callbacks[0], &rq, &rs, nullptr);
  }
  void expectSparesUntouched() const {
    EXPECT_EQ(c[2], -7.0);
    EXPECT_EQ(jac[6], -7.0);
    EXPECT_EQ(hess[6], -7.0);
  }

  zvtest::ContextFixture zc;
  // Different multipliers, so that a swap of the two cones shows in the Hessian.
  const double lambda[2] = {2.0, 3.0};
  std::vector<double> c, jac, hess;
};

// Compares as many entries as want holds; got may be longer by its spare entry.
void expectNear(const std::vector<double> &got, const std::vector<double> &want, const char *what) {
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-14) << what << " entry " << k;
}

TEST_F(ExpCones, BoundaryPointsOfBothCones) {
  // EXP at (E, 1, 1): z1 exp(z2/z1) - z0 = E - E = 0. EXP* at (1, -1, -1): -z2 exp(z1/z2) - E z0 =
  // E - E = 0.
  const std::vector<double> x{E, 1, 1, 1, -1, -1};
  ASSERT_EQ(call(expCallbackEvalFC, EVALFC, x), 0);
  expectNear(c, {0, 0}, "value");
  ASSERT_EQ(call(expCallbackEvalGA, EVALGA, x), 0);
  // Both ratios r are 1, so the EXP derivative by z1, exp(r)(1 - r), vanishes, and so does the
  // EXP* derivative by z2, -exp(r)(1 - r).
  expectNear(jac, {-1, 0, E, -E, -E, 0}, "gradient");
  for (int type : {EVALH, EVALH_NO_F}) {
    ASSERT_EQ(call(expCallbackEvalH, type, x), 0);
    // Unweighted, both cones give E, -E, E here; the multipliers 2 and 3 scale them.
    expectNear(hess, {2 * E, -2 * E, 2 * E, 3 * E, -3 * E, 3 * E}, "Hessian");
  }
  expectSparesUntouched();
}

// Points off the boundary against the functions written out.
TEST_F(ExpCones, InteriorPointsMatchTheFunctions) {
  const double a[3] = {5.0, 0.7, -0.4};
  const double b[3] = {0.9, 0.3, -1.3};
  const std::vector<double> x{a[0], a[1], a[2], b[0], b[1], b[2]};
  ASSERT_EQ(call(expCallbackEvalFC, EVALFC, x), 0);
  const double ra = a[2] / a[1];
  const double rb = b[1] / b[2];
  EXPECT_DOUBLE_EQ(c[0], a[1] * std::exp(ra) - a[0]);
  EXPECT_DOUBLE_EQ(c[1], -b[2] * std::exp(rb) - E * b[0]);
  // Derivatives against central differences of the value routine.
  ASSERT_EQ(call(expCallbackEvalGA, EVALGA, x), 0);
  const std::vector<double> grad = jac;
  const double h = 1e-6;
  for (int k = 0; k < 6; ++k) {
    std::vector<double> up = x, down = x;
    up[k] += h;
    down[k] -= h;
    // k / 3 picks the cone that owns variable k: for k = 4 the difference is taken in c[1].
    call(expCallbackEvalFC, EVALFC, up);
    const double cu = c[k / 3];
    call(expCallbackEvalFC, EVALFC, down);
    EXPECT_NEAR(grad[k], (cu - c[k / 3]) / (2 * h), 1e-7) << k;
  }
  // Hessian entries (z1,z1), (z1,z2), (z2,z2) against differences of the gradient.
  ASSERT_EQ(call(expCallbackEvalH, EVALH, x), 0);
  const std::vector<double> hs = hess;
  for (int cone = 0; cone < 2; ++cone) {
    const int pairs[3][2] = {{1, 1}, {1, 2}, {2, 2}};
    for (int e = 0; e < 3; ++e) {
      // The Hessian is weighted and the gradient is not, hence the factor lambda. For cone 1 and e
      // = 1 the step is in x[5], the difference is read from jac[4] and compared with hs[4].
      std::vector<double> up = x, down = x;
      up[3 * cone + pairs[e][1]] += h;
      down[3 * cone + pairs[e][1]] -= h;
      call(expCallbackEvalGA, EVALGA, up);
      const double gu = jac[3 * cone + pairs[e][0]];
      call(expCallbackEvalGA, EVALGA, down);
      EXPECT_NEAR(hs[3 * cone + e], lambda[cone] * (gu - jac[3 * cone + pairs[e][0]]) / (2 * h), 1e-6)
          << cone << " " << e;
    }
  }
}

TEST_F(ExpCones, IrregularPoints) {
  struct Case {
    const char *what;
    std::vector<double> x;
    bool expRegular, dualRegular;
    double expValue, dualValue;  // NaN: not checked
  };
  const double nan = std::nan("");
  // At the first point the exponential term drops out, leaving -z0 = -2 and -E z0 = -3E. exp(705)
  // is about 1.5e306 and fits a double; the cut before 706 comes ahead of the overflow of exp near
  // 709.8.
  const Case cases[] = {
      {"z1 = 0 on the EXP boundary, z2 = 0 on the EXP* one", {2, 0, -1, 3, 1, 0}, false, false, -2, -3 * E},
      {"z1 = 0 with z2 > 0, z2 = 0 with z1 < 0", {2, 0, 1, 3, -1, 0}, false, false, INF, INF},
      {"ratio 705 is regular", {0, 1, 705, 0, -705, -1}, true, true, std::exp(705.0), std::exp(705.0)},
      {"ratio 706 is not", {0, 1, 706, 0, -706, -1}, false, false, INF, INF},
      {"a NaN ratio is regular", {1, 1, nan, 1, nan, -1}, true, true, nan, nan},
  };
  for (const Case &k : cases) {
    ASSERT_EQ(call(expCallbackEvalFC, EVALFC, k.x), 0);
    const double values[2] = {k.expValue, k.dualValue};
    for (int cone = 0; cone < 2; ++cone) {
      // A NaN expectation demands a NaN value; EXPECT_DOUBLE_EQ would fail on two NaNs.
      if (std::isnan(values[cone])) {
        EXPECT_TRUE(std::isnan(c[cone])) << k.what;
      } else {
        EXPECT_DOUBLE_EQ(c[cone], values[cone]) << k.what << " cone " << cone;
      }
    }
    ASSERT_EQ(call(expCallbackEvalGA, EVALGA, k.x), 0);
    const std::vector<double> grad = jac;
    ASSERT_EQ(call(expCallbackEvalH, EVALH, k.x), 0);
    const bool regular[2] = {k.expRegular, k.dualRegular};
    for (int e = 0; e < 6; ++e) {
      // Checked in both directions: an irregular cone has the marker in its three entries, even
      // for z0, whose derivative is otherwise constant, and a regular cone has it in none. A
      // finite value, as at the first point, does not make the derivatives regular.
      EXPECT_EQ(grad[e] == INF, !regular[e / 3]) << k.what << " gradient " << e;
      EXPECT_EQ(hess[e] == INF, !regular[e / 3]) << k.what << " Hessian " << e;
    }
  }
}

TEST_F(ExpCones, RequestTypesNotServed) {
  struct Case {
    ZV_eval_routine routine;
    int type;
    const char *message;
  };
  const Case cases[] = {
      {expCallbackEvalFC, EVALGA, "*** expCallbackEvalFC incorrectly called with eval type 2\n"},
      {expCallbackEvalGA, EVALFC, "*** expCallbackEvalGA incorrectly called with eval type 1\n"},
      {expCallbackEvalH, EVALHV, "*** expCallbackEvalH incorrectly called with eval type 7\n"},
  };
  const std::vector<double> x{E, 1, 1, 1, -1, -1};
  for (const Case &k : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(call(k.routine, k.type, x), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.message);
    EXPECT_EQ(c[0], -7.0);
    EXPECT_EQ(jac[0], -7.0);
    EXPECT_EQ(hess[0], -7.0);
  }
}

// A loaded model (or a clone of one) through the evaluation layer: the
// callback's values and derivatives land on the cone constraints and the
// declared pattern.
void expectConesEvaluated(ZV_context *zc) {
  zvtest::finalizeAsSolve(zc);
  // Exact derivatives are selected directly on the context, after finalizeAsSolve, for the
  // gradient and Hessian calls below.
  zc->model->callbacks[0]->gradopt = CB_GRADOPT_EXACT;
  zc->model->anyExactGradient = 1;
  zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  const double x[6] = {E, 1, 1, 1, -1, -1};
  double f = 0.0;
  // Start values other than 0, since 0 is the expected result.
  double cons[2] = {9.0, 9.0};
  ASSERT_EQ(callbackForFC(zc, 1, x, &f, cons, nullptr), 0);
  EXPECT_NEAR(cons[0], 0.0, 1e-14);
  EXPECT_NEAR(cons[1], 0.0, 1e-14);
  ASSERT_EQ(callbackForGA(zc, x, zc->app_objGrad, zc->app_jac), 1);
  ASSERT_EQ(zc->app_nnzJ, 6);
  const double jacWant[2][3] = {{-1, 0, E}, {-E, -E, 0}};
  for (int64_t p = 0; p < zc->app_nnzJ; ++p) {
    const int i = zc->app_jacIndexCons[p];
    const int j = zc->app_jacIndexVars[p];
    ASSERT_EQ(j / 3, i);
    EXPECT_NEAR(zc->app_jac[p], jacWant[i][j % 3], 1e-14) << i << " " << j;
  }
  const double l[8] = {2.0, 3.0};
  ASSERT_EQ(callbackForH(zc, EVALH_NO_F, x, l, zc->app_hess, nullptr), 1);
  ASSERT_EQ(zc->app_nnzH, 6);
  for (int64_t p = 0; p < zc->app_nnzH; ++p) {
    const int a = zc->app_hessIndexVars1[p];
    const int b = zc->app_hessIndexVars2[p];
    ASSERT_EQ(a / 3, b / 3);
    // z0 enters both functions linearly and so has no Hessian entry.
    ASSERT_GE(a % 3, 1);
    const double sign = a == b ? 1.0 : -1.0;  // both cones: E, -E, E times the multiplier
    EXPECT_NEAR(zc->app_hess[p], sign * E * l[a / 3], 1e-13) << a << " " << b;
  }
}

TEST_F(ExpCones, EvaluatedThroughTheModel) { expectConesEvaluated(zc.get()); }

// A clone carries its own copy of the cone data and evaluates the cones
// after its parent is gone.
TEST(ExpConeClone, CloneEvaluatesTheCones) {
  ZV_context *parent = nullptr;
  ASSERT_EQ(ZV_new(&parent), 0);
  {
    zvtest::OutputCapture out(parent);
    ASSERT_EQ(loadCbfProblem(parent, cbftest::writeFile(kCones).c_str()), 0) << out.text();
  }
  ZV_context *clone = cloneSolverInstance(parent, nullptr, nullptr, nullptr, CLONE_MULTISTART);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(copyModelAndParams(parent, clone, 1, 0, 0), 0);
  ASSERT_NE(clone->model->cbfExpCones, nullptr);
  EXPECT_NE(clone->model->cbfExpCones, parent->model->cbfExpCones);
  // Freed before the evaluation: a clone still pointing into the parent's cone data would read
  // released memory.
  EXPECT_EQ(ZV_free(&parent), 0);
  expectConesEvaluated(clone);
  EXPECT_EQ(ZV_free(&clone), 0);
}

}  // namespace
