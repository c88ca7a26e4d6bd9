// The evaluation dispatchers in the application space: a model mixing
// linear, quadratic, L2-norm and callback parts, the failure table and the
// counters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/dispatchers.h"
#include "eval_fixture.h"
#include "support/model_builders.h"

namespace {

using evaltest::HostScript;

// f = x0 x1 (callback) + 2 x0 + x1^2;  c0 = x0^2 (callback) + 3 x1;
// c1 = sqrt((x0 + 1)^2 + x1^2).
int mixedRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  // Only the callback's own share is written here. The linear, quadratic and L2-norm parts are
  // registered in buildMixed, so the results the tests read are sums over all parts.
  if (rq->evalType == EVALFC) {
    *rs->obj = x[0] * x[1];
    rs->c[0] = x[0] * x[0];
    return 0;
  }
  rs->objGrad[0] = x[1];
  rs->objGrad[1] = x[0];
  // This is the single Jacobian entry registered with ZV_set_cb_grad, at constraint 0 and variable
  // 0.
  rs->jac[0] = 2 * x[0];
  return 0;
}

// Builds the mixed model once per test and offers a plain value evaluation, so that the derivative
// test can difference the same dispatcher it checks.
class Dispatch : public evaltest::EvalModel {
 protected:
  void buildMixed() {
    make(2, 2);
    ZV_context *c = ctx();
    const int obj0 = 0, con0 = 0, var1 = 1;
    const double two = 2.0, three = 3.0, one = 1.0;
    // obj0 is used as variable index 0 in this call, which gives the term 2 x0; the gradient
    // registration below uses it the same way for the Jacobian column.
    ASSERT_EQ(ZV_add_obj_linear_struct(c, 1, &obj0, &two), 0);
    ASSERT_EQ(ZV_add_obj_quadratic_struct(c, 1, &var1, &var1, &one), 0);
    ASSERT_EQ(ZV_add_con_linear_struct(c, 1, &con0, &var1, &three), 0);
    const int coords[] = {0, 1}, vars[] = {0, 1};
    const double coefs[] = {1.0, 1.0}, constants[] = {1.0, 0.0};
    // Coordinate 0 of the norm is 1 * x0 + 1 and coordinate 1 is 1 * x1 + 0; both belong to row 1.
    ASSERT_EQ(ZV_add_con_L2norm(c, 1, 2, 2, coords, vars, coefs, constants), 0);
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(c, 1, 1, &con0, mixedRoutine, &cb), 0);
    const int gvars[] = {0, 1};
    ASSERT_EQ(ZV_set_cb_grad(c, cb, 2, gvars, 1, &con0, &obj0, mixedRoutine), 0);
    ASSERT_EQ(ZV_set_cb_gradopt(c, cb, ZV_GRADOPT_EXACT), 0);
    zvtest::finalizeAsSolve(c);
    c->model->anyExactGradient = 1;  // as the solve entry finds it
  }
  // Takes x by value, so callers can pass shifted points and keep their own vector. cOut may be
  // null when just the objective is wanted.
  double fc(std::vector<double> x, std::vector<double> *cOut) {
    double f = 0.0;
    std::vector<double> cv(2, 0.0);
    EvalArrays a{};
    a.x = x.data();
    a.obj = &f;
    a.c = cv.data();
    EXPECT_EQ(ZvEvaluateAppFC(ctx(), a, nullptr, 0), 0);
    if (cOut != nullptr) *cOut = cv;
    return f;
  }
};

TEST_F(Dispatch, MixedModelValuesAndDerivativesAgreeWithDifferences) {
  buildMixed();
  std::vector<double> x = {0.7, -1.3}, c;
  const double f = fc(x, &c);
  // With x = (0.7, -1.3) the callback gives -0.91, the linear term 1.4 and the square 1.69, so f =
  // 2.18. In the same way c0 = 0.49 - 3.9 = -3.41.
  EXPECT_DOUBLE_EQ(f, 0.7 * -1.3 + 1.4 + 1.69);
  EXPECT_DOUBLE_EQ(c[0], 0.49 - 3.9);
  EXPECT_DOUBLE_EQ(c[1], std::sqrt(1.7 * 1.7 + 1.69));

  std::vector<double> grad(2), jac(ctx()->app_nnzJ), cv(2);
  double fv = 0.0;
  EvalArrays a{};
  a.x = x.data();
  a.obj = &fv;
  a.c = cv.data();
  a.objGrad = grad.data();
  a.jac = jac.data();
  ASSERT_EQ(evalFCGAApp(ctx(), a, nullptr, 0, 1), 0);
  // f and c0 are quadratic, so their central differences carry no truncation error and the
  // tolerance of 1e-6 just has to cover rounding.
  const double h = 1e-6;
  for (int j = 0; j < 2; ++j) {
    std::vector<double> xp = x, xm = x, cp, cm;
    xp[j] += h;
    xm[j] -= h;
    const double fp = fc(xp, &cp), fm = fc(xm, &cm);
    EXPECT_NEAR(grad[j], (fp - fm) / (2 * h), 1e-6) << j;
    // Entries are matched by their stored row and column, so the check does not depend on the
    // order in which the pattern was built.
    for (int64_t k = 0; k < ctx()->app_nnzJ; ++k) {
      if (ctx()->app_jacIndexVars[k] != j) continue;
      const int i = ctx()->app_jacIndexCons[k];
      EXPECT_NEAR(jac[k], (cp[i] - cm[i]) / (2 * h), 1e-6) << i << "," << j;
    }
  }
}

// One host routine scripted for both kinds of request.
class ScriptedDispatch : public evaltest::EvalModel {
 protected:
  // sharedEntry: c0 also gets the linear term 1.5 x0, added twice, on the
  // callback's Jacobian entry.
  void build(int n, bool sharedEntry = false) {
    make(n, 1);
    if (sharedEntry) {
      const int con0 = 0, var0 = 0;
      const double coef = 1.5;
      for (int k = 0; k < 2; ++k) ASSERT_EQ(ZV_add_con_linear_struct(ctx(), 1, &con0, &var0, &coef), 0);
    }
    EvalCallback *cb = callback(1, {0}, &script);
    std::vector<int> vars(n);
    for (int j = 0; j < n; ++j) vars[j] = j;
    const int con0 = 0, var0 = 0;
    ASSERT_EQ(ZV_set_cb_grad(ctx(), cb, n, vars.data(), 1, &con0, &var0, evaltest::scriptedRoutine), 0);
    ASSERT_EQ(ZV_set_cb_gradopt(ctx(), cb, ZV_GRADOPT_EXACT), 0);
    zvtest::finalizeAsSolve(ctx());
    ctx()->model->anyExactGradient = 1;
    // Each vector must be no longer than the array it is copied into, because the scripted routine
    // writes as many values as the script holds. There is one constraint and one Jacobian entry,
    // whatever n is.
    script.obj = {1.0};
    script.c = {2.0};
    script.objGrad.assign(n, 1.0);
    script.jac = {1.0};
    x.assign(n, 0.5);
    grad.assign(n, 0.0);
    // The pointers are taken after x and grad have their final size; resizing either vector later
    // would leave arrays pointing at freed memory.
    arrays.x = x.data();
    arrays.obj = &f;
    arrays.c = &c;
    arrays.objGrad = grad.data();
    arrays.jac = &jac;
  }
  // The callback keeps the address of script as its user data, so a test can change the script
  // after build() and the next call sees the change.
  HostScript script;
  std::vector<double> x, grad;
  double f = 0, c = 0, jac = 0;
  EvalArrays arrays{};
};

// Both linear terms and the callback's entry land in the one position.
TEST_F(ScriptedDispatch, LinearTermsAndCallbackEntryShareOneJacobianPosition) {
  build(2, true);
  ASSERT_EQ(ctx()->app_nnzJ, 1);
  ASSERT_EQ(evalFCGAApp(ctx(), arrays, nullptr, 0, 1), 0);
  // The two terms of 1.5 x0 add up to 3 x0. At x0 = 0.5 they contribute 1.5 to the scripted 2.0,
  // giving 3.5, and the derivative is 1 + 3 = 4.
  EXPECT_DOUBLE_EQ(c, 2.0 + 3.0 * 0.5);
  EXPECT_DOUBLE_EQ(jac, 1.0 + 3.0);
}

// One row of the failure table: what the host routine does, followed by what the dispatcher must
// return and leave behind in the context.
struct FailureCase {
  int code;     // returned by the host routine
  bool nan;     // a NaN constraint value instead
  int result;   // of ZvEvaluateAppFC (the invokers fold failures into -500)
  int lastRc;   // returnCode afterwards (0: unchanged)
  bool done;    // solveState 5
  // Whether the error text about func_callback is expected in the captured output.
  bool message;
};

class DispatchFailures : public ScriptedDispatch, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DispatchFailures, FunctionRoutineCodes) {
  const FailureCase &p = GetParam();
  build(2);
  script.code = p.code;
  // Has to follow build(), which fills script.c with 2.0 and would overwrite the NaN.
  if (p.nan) script.c = {std::numeric_limits<double>::quiet_NaN()};
  zvtest::OutputCapture out(ctx());
  EXPECT_EQ(ZvEvaluateAppFC(ctx(), arrays, nullptr, 0), p.result);
  EXPECT_EQ(ctx()->returnCode, p.lastRc);
  EXPECT_EQ(ctx()->solveState == SOLVE_STATE_DONE, p.done);
  EXPECT_EQ(out.text().find("ERROR: User routine for func_callback returned") != std::string::npos, p.message)
      << out.text();
  // The flag drops to 0 for -502 alone; a stop or an unknown code ends the solve but leaves it at
  // 1.
  EXPECT_EQ(ctx()->fcEvalOk, p.result == -502 ? 0 : 1);
}

// A NaN value with return code 0 must look just like -502. The code -7 stands for a code without a
// meaning of its own: it turns into -500, ends the solve and is the one row that prints a message.
INSTANTIATE_TEST_SUITE_P(Codes, DispatchFailures,
                         ::testing::Values(FailureCase{0, true, -502, 0, false, false},
                                           FailureCase{-502, false, -502, 0, false, false},
                                           FailureCase{-504, false, -504, -504, true, false},
                                           FailureCase{-7, false, -500, -500, true, true}));

TEST_F(ScriptedDispatch, GradientStopIsSilentAndFailsTheEvaluation) {
  build(2);
  script.code = -504;
  zvtest::OutputCapture out(ctx());
  // The call itself reports just -1; the stop code has to be read from returnCode.
  EXPECT_EQ(evalFCGAApp(ctx(), arrays, nullptr, 0, 0), -1);
  EXPECT_EQ(ctx()->returnCode, -504);
  EXPECT_EQ(ctx()->solveState, SOLVE_STATE_DONE);
  EXPECT_EQ(ctx()->gaEvalOk, 0);
  EXPECT_EQ(out.text(), "");
}

TEST_F(ScriptedDispatch, CombinedRequestsRaiseBothCountersInOneCall) {
  build(2);
  ctx()->options.eval_fcga = ZV_EVAL_FCGA_YES;
  // The combined buffers are allocated by hand before the call, each one element longer than the 2
  // variables and the 1 Jacobian entry need.
  allocDoubles(ctx(), &ctx()->fcgaObjGrad, 3);
  allocDoubles(ctx(), &ctx()->fcgaJac, 2);
  ASSERT_EQ(evalFCGAApp(ctx(), arrays, nullptr, 0, 1), 0);
  EXPECT_EQ(ctx()->nFCEvals, 1);
  EXPECT_EQ(ctx()->nGAEvals, 1);
  EXPECT_EQ(script.types.size(), 1u);  // the gradient came with the values
  EXPECT_EQ(grad, (std::vector<double>{1.0, 1.0}));
}

TEST_F(ScriptedDispatch, UserCentralDifferencesCountTwoValuesPerVariable) {
  build(10);
  // Set on the context after the callback was registered as exact, so this option is what turns
  // the gradient request into value requests.
  ctx()->options.gradopt = ZV_GRADOPT_USER_CENTRAL;
  const int before = ctx()->nFCEvals;
  ASSERT_EQ(evalCode(ZvEvaluateGA(ctx(), {arrays, {}}, nullptr, nullptr, nullptr, nullptr, 1, 0, 0)), 1);
  // Ten variables with one point on each side give 2 * 10 = 20 value evaluations, and the gradient
  // counter stays at 0.
  EXPECT_EQ(ctx()->nFCEvals - before, 20);
  EXPECT_EQ(ctx()->nGAEvals, 0);
}

}  // namespace
