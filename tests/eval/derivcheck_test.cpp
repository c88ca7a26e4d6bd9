// The derivative checker of the solve and its reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/derivcheck.h"
#include "eval/derivcheck_report.h"
#include "findiff_fixture.h"
#include "support/model_builders.h"

namespace {

using fdtest::SmoothModel;

const char *const kRule = "-------------------------------------------------------------------------\n";
// Three elements to match build(3). The test with a model of two variables passes the same array
// and needs its first two.
const std::vector<double> kPoint{0.5, -1.2, 2.0};

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The smooth model with the host's derivatives, checked at kPoint.
struct CheckedModel {
  // The resolved Hessian option is written straight into the context, because the check is called
  // without the solve that would settle it. Both values are set after finish(), just before the
  // check reads them.
  explicit CheckedModel(int derivcheck, int hessopt = ZV_HESSOPT_EXACT) {
    m.build(3, ZV_GRADOPT_EXACT);
    m.finish();
    m.ctx()->options.derivcheck = derivcheck;
    m.ctx()->resolvedHessopt = hessopt;
  }
  // Returns the result of the check and keeps its output in text. The cases below show the
  // results: 0 for a pass, 1 for wrong first derivatives, 2 for wrong second ones, 3 for both,
  // negative for a failed evaluation. A null x asks for a random point.
  int check(int scheme, const double *x = kPoint.data()) {
    const zvtest::OutputCapture out(m.ctx());
    const int rc = derivativeCheck(m.ctx(), x, m.ctx()->app_l, scheme, nullptr, 1e-6, 1e-6);
    text = out.text();
    return rc;
  }
  SmoothModel m;
  std::string text;
};

TEST(DerivativeCheck, RightFirstDerivativesPass) {
  for (const int scheme : {DERIVCHECK_FORWARD, DERIVCHECK_CENTRAL}) {
    CheckedModel c(ZV_DERIVCHECK_FIRST);
    EXPECT_EQ(c.check(scheme), 0);
    const std::string kind = scheme == DERIVCHECK_FORWARD ? "forward" : "central";
    // The comparison stops before the first maximum, since the figures printed there depend on
    // rounding. The lines after it are looked for one by one.
    EXPECT_EQ(c.text.substr(0, c.text.find("\nMaximum")),
              std::string(kRule) + "Zorvan Derivative Check Information\n\n" + "Checking 1st derivatives with " + kind +
                  " finite differences.\n"
                  "Derivative check performed at user-supplied initial 'x' point.\n"
                  "Using default finite-difference stepsize.\n"
                  "Printing relative differences >   1.0000e-06.\n");
    EXPECT_TRUE(contains(c.text, "\nMaximum relative difference in the objective gradient = "));
    EXPECT_TRUE(contains(c.text, "\nMaximum relative difference in the Jacobian           = "));
    EXPECT_TRUE(contains(c.text, ".\nDerivative check passed.\n" + std::string(kRule) + "\n"));
    EXPECT_EQ(c.m.ctx()->returnCode, 0);
  }
}

TEST(DerivativeCheck, WrongGradientElementIsReported) {
  for (const bool named : {false, true}) {
    CheckedModel c(ZV_DERIVCHECK_FIRST);
    // With names set, the report must use "speed"; without them it falls back to the index form
    // x[1].
    if (named) {
      const char *names[] = {"a", "speed", "c"};
      ASSERT_EQ(ZV_set_var_names_all(c.m.ctx(), names), 0);
    }
    c.m.host.wrongVar = 1;
    c.m.host.wrongBy = 1e-3;
    EXPECT_EQ(c.check(DERIVCHECK_CENTRAL), 1);
    std::vector<double> g(3);
    fdtest::smoothGrad(kPoint.data(), 3, g.data());
    char analytic[64];
    // The report shows the host's value with its error included, so the expected text is made from
    // the right gradient plus 1e-3, in the same format. The finite-difference value is left open,
    // as its last digits are not predictable.
    std::snprintf(analytic, sizeof analytic, "     analytic (user-supplied) value = %20.12e,\n", g[1] + 1e-3);
    EXPECT_TRUE(contains(c.text, std::string("\nWARNING: The discrepancy for the objective gradient element\n") +
                                     (named ? "     corresponding to variable speed,\n"
                                            : "     corresponding to variable x[1],\n") +
                                     "     exceeds the derivative check relative tolerance of 1.000000e-06.\n" +
                                     analytic + "     finite-difference value        = "))
        << c.text;
    EXPECT_TRUE(contains(c.text, "     |rel diff| =  "));
    EXPECT_TRUE(contains(c.text, "Derivative check failed.\n"));
    EXPECT_FALSE(contains(c.text, "x[0],"));
    // The check returns 1 to its caller and also leaves -523 in the context as the return code.
    EXPECT_EQ(c.m.ctx()->returnCode, -523);
  }
}

// c0 = x0^2 + a x1 at x = (0, 0.5) with only (0, 0) in the pattern, whose
// value the host gives as jac00.
struct SparseHost {
  // The derivative of c0 by x1, which has no element in the pattern; anything but 0 contradicts
  // the declared sparsity.
  double a;
  // The right value is 2 * x0, which is 0 at the point used.
  double jac00;
};

// Registered both as the function and as the gradient routine, so the request type decides which
// results are filled. The objective gradient is right, which leaves the constraint as the one
// source of reports.
int sparseRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *userParams) {
  const auto *h = static_cast<SparseHost *>(userParams);
  const double *x = rq->x;
  if (rq->evalType == EVALFC) {
    *rs->obj = x[0] + x[1];
    rs->c[0] = x[0] * x[0] + h->a * x[1];
  } else {
    rs->objGrad[0] = rs->objGrad[1] = 1.0;
    rs->jac[0] = h->jac00;
  }
  return 0;
}

// host is passed by value, and the callback keeps the address of this parameter. That works
// because the context is a local of the function and the check runs before it returns.
std::string sparseCheck(SparseHost host, int *rc) {
  zvtest::ContextFixture zc;
  EXPECT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  EXPECT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  EvalCallback *cb = nullptr;
  const int zero = 0;
  EXPECT_EQ(ZV_add_eval_callback(zc.get(), 1, 1, &zero, sparseRoutine, &cb), 0);
  EXPECT_EQ(ZV_set_cb_user_params(zc.get(), cb, &host), 0);
  // One Jacobian element is declared, constraint 0 by variable 0. The derivative by x1 is left out
  // on purpose.
  EXPECT_EQ(ZV_set_cb_grad(zc.get(), cb, -1, nullptr, 1, &zero, &zero, sparseRoutine), 0);
  EXPECT_EQ(ZV_set_cb_gradopt(zc.get(), cb, ZV_GRADOPT_EXACT), 0);
  zvtest::finalizeAsSolve(zc.get());
  fdtest::prepareAsSolve(zc.get());
  zc->options.derivcheck = ZV_DERIVCHECK_FIRST;
  // x0 = 0 keeps c0 down to a * 0.5, about 5e-15 for a = 1e-14. The change of c0 from a small step
  // in x1 would be lost to rounding beside a term such as 0.25 from x0 = 0.5.
  const double x[2] = {0.0, 0.5};
  const zvtest::OutputCapture out(zc.get());
  *rc = derivativeCheck(zc.get(), x, zc->app_l, DERIVCHECK_FORWARD, nullptr, 1e-6, 1e-6);
  return out.text();
}

TEST(DerivativeCheck, DerivativeOutsideTheJacobianPattern) {
  int rc = -1;
  // The two values of a bracket the threshold: 1e-14 outside the pattern is reported, 1e-15 is
  // taken as zero. jac00 is right in both calls.
  std::string text = sparseCheck({1e-14, 0.0}, &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(contains(text,
                       "WARNING: Nonzero constraint derivative found with no Jacobian element.\n"
                       "         Sparsity pattern of Jacobian may be wrong.\n"
                       "         @c[0]/@x[1] =   1.0000000e-14\n"))
      << text;
  text = sparseCheck({1e-15, 0.0}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(contains(text, "Sparsity pattern"));
}

TEST(DerivativeCheck, WrongJacobianElementIsReported) {
  int rc = -1;
  // With a = 0 the pattern is right, but the host claims 1 where the derivative is 0. The relative
  // difference is 1 / max(1, 1) = 1.
  const std::string text = sparseCheck({0.0, 1.0}, &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(contains(text,
                       "\nWARNING: The discrepancy for the Jacobian element corresponding to:\n"
                       "     Constraint c[0], Variable x[0],\n"
                       "     exceeds the derivative check relative tolerance of 1.000000e-06.\n"
                       "     analytic (user-supplied) value =   1.000000000000e+00,\n"))
      << text;
}

// One element against the tolerances: relative differences are scaled by
// max(1, |user value|); the absolute tolerance only when applied.
TEST(DerivativeCheck, ToleranceRules) {
  struct Case {
    double user, fd, absTol;
    int applyAbs;
    int reported;
    const char *line;
  };
  // For 100 the difference 2e-4 is 2e-6 relative, above 1e-6. For 0.5 the scale is 1, so 9e-7
  // stays below 1e-6, though dividing by 0.5 would give 1.8e-6. With the absolute test applied,
  // 9e-7 exceeds 1e-8 and is reported for that alone. The last two cases give both reasons, then
  // just the relative one, as 2e-4 is below 1e-3.
  const std::vector<Case> cases{
      {100.0, 100.0 + 2e-4, 1e-6, 0, 1, "     exceeds the derivative check relative tolerance of 1.000000e-06.\n"},
      {0.5, 0.5 + 9e-7, 1e-6, 0, 0, nullptr},
      {0.5, 0.5 + 9e-7, 1e-8, 1, 1, "     exceeds the derivative check absolute tolerance of 1.000000e-08.\n"},
      {100.0, 100.0 + 2e-4, 1e-8, 1, 1,
       "     exceeds the derivative check relative and absolute tolerances of 1.000000e-06 / 1.000000e-08.\n"},
      {100.0, 100.0 + 2e-4, 1e-3, 1, 1, "     exceeds the derivative check relative tolerance of 1.000000e-06.\n"},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
    zvtest::finalizeAsSolve(zc.get());
    CheckJacobian jac(zc.get(), false);
    // Starting from the value 0 and with a step of 1, the difference quotient is c.fd itself, so
    // the case table controls the finite-difference value directly.
    const FirstDiffPoints p{0.0, c.fd, nullptr, nullptr, 1.0};
    double maxObj = 0.0;
    double maxJac = 0.0;
    const zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(reportFirstDerivativeDiff(jac, 0, c.applyAbs, &c.user, nullptr, p, c.absTol, 1e-6, &maxObj, &maxJac),
              c.reported)
        << c.user << " " << c.absTol;
    // The maximum is kept up to date even when the difference is within the tolerance and nothing
    // is printed, as in the second case.
    EXPECT_NEAR(maxObj, std::fabs(c.fd - c.user) / std::max(1.0, c.user), 1e-12);
    if (c.line != nullptr) {
      EXPECT_TRUE(contains(out.text(), c.line)) << out.text();
    } else {
      EXPECT_EQ(out.text(), "");
    }
  }
}

// Without a start point the check runs at a seeded random point inside the
// bounds; a variable with equal bounds sits on them.
TEST(DerivativeCheck, RandomPointIsReproducible) {
  std::vector<std::vector<double>> firstPoints;
  // Each run builds a new context, so equal points mean that the seed does not depend on what ran
  // before.
  for (int run = 0; run < 2; ++run) {
    CheckedModel c(ZV_DERIVCHECK_FIRST);
    c.m.host.record = true;
    ZV_context *zc = c.m.ctx();
    // One variable of each kind: fixed at 2, bounded on both sides, and free. The free one has no
    // range to draw from and is expected in [0, 1).
    const double lo[] = {2.0, -1.0, -1e30};
    const double up[] = {2.0, 3.0, 1e30};
    for (int j = 0; j < 3; ++j) {
      zc->app_xLoBnds[j] = lo[j];
      zc->app_xUpBnds[j] = up[j];
    }
    EXPECT_EQ(c.check(DERIVCHECK_FORWARD, nullptr), 0);
    EXPECT_TRUE(contains(c.text, "Derivative check performed at randomly generated 'x' point.\n"));
    ASSERT_FALSE(c.m.host.points.empty());
    // The first recorded point is the base point, before any variable is moved; later ones contain
    // finite-difference steps.
    firstPoints.push_back(c.m.host.points.front());
  }
  EXPECT_EQ(firstPoints[0], firstPoints[1]);
  EXPECT_EQ(firstPoints[0][0], 2.0);
  EXPECT_GE(firstPoints[0][1], -1.0);
  EXPECT_LE(firstPoints[0][1], 3.0);
  EXPECT_GE(firstPoints[0][2], 0.0);
  EXPECT_LT(firstPoints[0][2], 1.0);
}

TEST(DerivativeCheck, SecondDerivatives) {
  struct Case {
    const char *name;
    int derivcheck;
    int hessopt;
    double hessWrongBy;
    double gradWrongBy;
    // The results add up: 1 for the first derivatives and 2 for the second, so an error in both
    // gives 3.
    int result;
    const char *part;
  };
  // In the wrong product case the Hessian error 1e4 meets the direction element 1e-8 and leaves
  // 1e-4 in the product, above the tolerance of 1e-6; an error of 1e-2 would leave just 1e-10. The
  // quasi-Newton case has no user Hessian to compare, so skipping it counts as a pass.
  const std::vector<Case> cases{
      {"exact Hessian, right", ZV_DERIVCHECK_SECOND, ZV_HESSOPT_EXACT, 0.0, 0.0, 0,
       "\n\nMaximum relative difference in the Hessian            = "},
      {"exact Hessian, wrong (0, 0)", ZV_DERIVCHECK_SECOND, ZV_HESSOPT_EXACT, 1e-2, 0.0, 2,
       "\nWARNING: The discrepancy for the Hessian element\n"
       "     corresponding to     Var1 Index           0, Var2 Index         0,\n"
       "     exceeds the derivative check relative tolerance of 1.000000e-06.\n"},
      {"product, right", ZV_DERIVCHECK_SECOND, ZV_HESSOPT_PRODUCT, 0.0, 0.0, 0,
       "Maximum relative difference in the Hessian product    = "},
      // The seeded direction starts with 1e-8, so the error must be large to show.
      {"product, wrong", ZV_DERIVCHECK_SECOND, ZV_HESSOPT_PRODUCT, 1e4, 0.0, 2,
       "\nWARNING: The discrepancy for the Hessian-vector product element\n"
       "     corresponding to Variable Index         0,\n"},
      {"both wrong", ZV_DERIVCHECK_ALL, ZV_HESSOPT_EXACT, 1e-2, 1e-3, 3, "Derivative check failed.\n"},
      {"quasi-Newton Hessian: skipped", ZV_DERIVCHECK_SECOND, ZV_HESSOPT_BFGS, 0.0, 0.0, 0,
       "\nWARNING: Hessian derivative check requires user-supplied Hessian option.\n"
       "         Skipping the Hessian derivative check.\n"
       "Derivative check passed.\n"},
  };
  for (const Case &k : cases) {
    CheckedModel c(k.derivcheck, k.hessopt);
    c.m.host.hessWrongBy = k.hessWrongBy;
    // -1 names no variable and keeps the gradient right, so that a wrong Hessian is reported by
    // itself.
    c.m.host.wrongVar = k.gradWrongBy != 0.0 ? 0 : -1;
    c.m.host.wrongBy = k.gradWrongBy;
    EXPECT_EQ(c.check(DERIVCHECK_CENTRAL), k.result) << k.name;
    EXPECT_TRUE(contains(c.text, k.part)) << k.name << "\n" << c.text;
    // The line about lambda is expected in each case, even where the Hessian check is then
    // skipped.
    EXPECT_TRUE(contains(c.text, "Derivative check performed at randomly generated 'lambda'.\n")) << k.name;
  }
}

// The model's gradient is itself made by finite differences, so comparing it would prove nothing.
// The check returns 0 before printing or evaluating anything.
TEST(DerivativeCheck, NothingToCheckWhenNoCallbackHasItsOwnGradient) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_FORWARD);
  m.finish();
  m.ctx()->options.derivcheck = ZV_DERIVCHECK_FIRST;
  const zvtest::OutputCapture out(m.ctx());
  EXPECT_EQ(derivativeCheck(m.ctx(), kPoint.data(), m.ctx()->app_l, DERIVCHECK_FORWARD, nullptr, 1e-6, 1e-6), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(m.ctx()->nFCEvals, 0);
}

// Evaluation failures end the check with a negative result, never a pass.
TEST(DerivativeCheck, EvaluationFailuresEndTheCheck) {
  struct Case {
    const char *name;
    int derivcheck;
    // Gives the return code of an evaluation from its point, which places the failure at a chosen
    // stage of the check.
    std::function<int(const double *)> codeAt;
    int result;
    const char *part;
  };
  // The first case fails at the base point. The second fails once x[1] has moved, so the base
  // value and the step in x[0] still succeed; the third waits for a move of x[2] in the Hessian
  // check. An empty part matches any output, so those two cases rest on the result and on the
  // missing pass line.
  const std::vector<Case> cases{
      {"at the reference point", ZV_DERIVCHECK_FIRST, [](const double *) { return -502; }, -502,
       "WARNING: Evaluation error in derivative check.\n         Terminating derivative check.\n"},
      {"at a perturbed point", ZV_DERIVCHECK_FIRST,
       [](const double *x) { return x[1] != kPoint[1] ? -502 : 0; }, -502, ""},
      {"in the Hessian check", ZV_DERIVCHECK_SECOND,
       [](const double *x) { return x[2] != kPoint[2] ? -502 : 0; }, -502, ""},
  };
  for (const Case &k : cases) {
    CheckedModel c(k.derivcheck);
    c.m.host.codeAt = k.codeAt;
    EXPECT_EQ(c.check(DERIVCHECK_FORWARD), k.result) << k.name;
    EXPECT_TRUE(contains(c.text, k.part)) << k.name;
    EXPECT_FALSE(contains(c.text, "Derivative check passed.")) << k.name;
  }
}

}  // namespace
