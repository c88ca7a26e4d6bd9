// The pieces of the bounded quasi-Newton driver: its settings, the bound
// kinds, the evaluation messages, and the ends a refused input and a failed
// allocation take inside a solve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "auglag/lbfgsb_eval.h"
#include "auglag/lbfgsb_solve.h"
#include "auglag_fixture.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// Exercises the parts of the bounded quasi-Newton driver separately. Settings and bound kinds are
// computed from a context whose fields are overwritten by hand and then put back. Evaluation and
// the error ends need the state of a running solve, so those tests install a probe, call ZV_solve
// and run the driver's functions from within it. Results travel out through captured locals or
// through the return code of ZV_solve, and the checks follow once the solve has ended.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A clone ignores ftol; its iteration limit is its own maxit, at most 3000.
TEST(LbfgsbDriverSettings, CloneRunsIgnoreFtolAndCapMaxit) {
  struct Case {
    bool clone;
    double opttol;
    int maxit;
    double pgtol, factr;
    int maxIter;
  };
  // 4503599627370496 is 2^52, the reciprocal of the double epsilon, so an ftol of 1e-10 becomes a
  // factr of about 450360 epsilons. In the clone rows an opttol of 1e-3 is tightened to 1e-6,
  // while 1e-8 stays as it is.
  const Case cases[] = {
      {false, 1e-3, 77, 1e-3, 1e-10 * 4503599627370496.0, 77},
      {true, 1e-3, 77, 1e-6, 100.0, 77},
      {true, 1e-8, 5000, 1e-8, 100.0, 3000},
  };
  zvtest::ContextFixture zc, other;
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_FTOL, 1e-10), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_LMSIZE, 12), 0);
  ZV_context *const root = zc->rootContext;
  for (const Case &c : cases) {
    // A context whose root is another context counts as a clone. The resolved values are written
    // directly because no solve runs here to set them.
    zc->rootContext = c.clone ? other.get() : zc.get();
    zc->resolvedOpttol = c.opttol;
    zc->resolvedMaxit = c.maxit;
    const LbfgsbSettings s = lbfgsbSettings(zc.get());
    EXPECT_DOUBLE_EQ(s.pgtol, c.pgtol) << c.clone;
    EXPECT_DOUBLE_EQ(s.factr, c.factr) << c.clone;
    EXPECT_EQ(s.maxIter, c.maxIter) << c.clone;
    EXPECT_EQ(s.memory, 12);
  }
  // The true root goes back before the fixtures are destroyed, so teardown sees the context as it
  // was built.
  zc->rootContext = root;
}

TEST(LbfgsbDriverSettings, BoundKindsUseStrictTests) {
  double lo[] = {-1e20, -1e19, 0.0, -kInf, std::nan(""), 2.0};
  double up[] = {1e20, 1e20, 1.0, 5.0, std::nan(""), 2.0};
  // A bound at exactly 1e20 in size counts as absent, while -1e19 counts as present. The kinds are
  // 0 for none, 1 for lower only, 2 for both and 3 for upper only; NaN fails each comparison and
  // gives 0.
  const int want[] = {0, 1, 2, 3, 0, 2};
  zvtest::ContextFixture zc;
  const int32_t n = zc->pre_n;
  double *const keptLo = zc->pre_xLoBnds;
  double *const keptUp = zc->pre_xUpBnds;
  zc->pre_n = 6;
  zc->pre_xLoBnds = lo;
  zc->pre_xUpBnds = up;
  // The prefill is no valid kind, so an entry left unwritten shows up as a mismatch.
  int kinds[6] = {-9, -9, -9, -9, -9, -9};
  lbfgsbBoundKinds(zc.get(), kinds);
  // The context must get its own arrays back before it is destroyed, since lo and up live on the
  // stack.
  zc->pre_n = n;
  zc->pre_xLoBnds = keptLo;
  zc->pre_xUpBnds = keptUp;
  for (int j = 0; j < 6; ++j) EXPECT_EQ(kinds[j], want[j]) << j;
}

// min x0^2 + x1^2 subject to x0 * x1 <= 1 in a host routine whose Jacobian
// entry for x1 is NaN.
int productValue(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *) {
  *res->obj = req->x[0] * req->x[0] + req->x[1] * req->x[1];
  res->c[0] = req->x[0] * req->x[1];
  return 0;
}
int productGradient(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *) {
  res->objGrad[0] = 2.0 * req->x[0];
  res->objGrad[1] = 2.0 * req->x[1];
  res->jac[0] = req->x[1];
  // Only this entry is undefined and the routine reports success, so the check has to pass over
  // the objective gradient and find jac[1].
  res->jac[1] = std::nan("");
  return 0;
}

void buildProductModel(ZV_context *zc, bool named) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  const int con = 0;
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 1, &con, productValue, &cb), 0);
  // The Jacobian entries are listed as (0, 0) and (0, 1), so jac[1] belongs to row 0 and column 1,
  // the pair the message must name.
  const int cons[2] = {0, 0}, vars[2] = {0, 1};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 2, cons, vars, productGradient), 0);
  const double start[2] = {0.5, 0.5};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, start), 0);
  if (named) {
    const char *const xNames[2] = {"width", "height"};
    const char *const cNames[1] = {"area"};
    ASSERT_EQ(ZV_set_var_names_all(zc, xNames), 0);
    ASSERT_EQ(ZV_set_con_names_all(zc, cNames), 0);
  }
}

TEST(LbfgsbDriverEvaluation, UndefinedJacobianEntryIsNamed) {
  struct Case {
    bool named;
    const char *line;
  };
  const Case cases[] = {
      {false, "       Row Index           0, Column Index         1,\n"},
      {true, "       Row Index               area, Column Index           height,\n"},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture captured(zc.get());
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
    buildProductModel(zc.get(), c.named);
    int result = 0, code = 0;
    {
      altest::InsideSolve probe([&](ZV_context *inner) {
        result = lbfgsbEvalG(inner, inner->pre_x, inner->pre_objGrad);
        // Read inside the probe, before the rest of the solve can change the code.
        code = inner->returnCode;
      });
      ZV_solve(zc.get());
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(code, -502);
    const std::string want = std::string("\nERROR: Jacobian element jac[1] corresponding to\n") + c.line +
                             "       is undefined at the current point.\n"
                             "       No further progress can be made.\n";
    EXPECT_NE(captured.text().find(want), std::string::npos) << captured.text();
  }
}

// Residuals x0 - 1 and x1 - 2 in host routines that count their calls.
int residualCalls = 0;
int residualValues(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *) {
  ++residualCalls;
  res->rsd[0] = req->x[0] - 1.0;
  res->rsd[1] = req->x[1] - 2.0;
  return 0;
}
int residualJacobian(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *res, void *) {
  ++residualCalls;
  res->rsdJac[0] = 1.0;
  res->rsdJac[1] = 1.0;
  return 0;
}

// The driver runs from the augmented Lagrangian slot, so that only its own
// evaluations are seen.
TEST(LbfgsbDriverEvaluation, LeastSquaresWarningAtEachEvaluation) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 0), 0);
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_rsds(zc.get(), 2, nullptr), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback_all(zc.get(), residualValues, &cb), 0);
  const int rsds[2] = {0, 1}, vars[2] = {0, 1};
  ASSERT_EQ(ZV_set_cb_rsd_jac(zc.get(), cb, 2, rsds, vars, residualJacobian), 0);
  // These starting values fail the checks below if the probe is never called.
  int calls = -1, seen = -1, code = 1;
  double x[2] = {0.0, 0.0};
  {
    altest::InsideSolve probe([&](ZV_context *inner) {
      // Zeroed here so that evaluations made before the driver starts are not counted.
      residualCalls = 0;
      // The warning is looked for on standard output, and is expected even though the output level
      // is 0.
      testing::internal::CaptureStdout();
      lbfgsbSolveRun(inner, 0);
      const std::string printed = testing::internal::GetCapturedStdout();
      calls = residualCalls;
      code = inner->returnCode;
      x[0] = inner->pre_x[0];
      x[1] = inner->pre_x[1];
      seen = 0;
      for (size_t at = printed.find("WARNING: LEAST SQUARES!\n"); at != std::string::npos;
           at = printed.find("WARNING: LEAST SQUARES!\n", at + 1)) {
        ++seen;
      }
    });
    ZV_solve(zc.get());
  }
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(x[0], 1.0, 1e-6);
  EXPECT_NEAR(x[1], 2.0, 1e-6);
  EXPECT_GT(calls, 2);
  // Value and Jacobian calls share one counter, so each call of either kind must come with one
  // warning.
  EXPECT_EQ(seen, calls);
}

TEST(LbfgsbDriverEnds, CrossedBoundsAndFailedStorage) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture captured(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
  altest::SeparableModel model{{0.5, 0.5}, -1e30, 1e30};
  altest::buildSeparableModel(zc.get(), model);
  int code = 0;
  {
    altest::InsideSolve probe([&](ZV_context *inner) {
      const double keptLo = inner->pre_xLoBnds[0], keptUp = inner->pre_xUpBnds[0];
      // The bounds are crossed on the running solve's own arrays, so it is the driver that meets
      // them. They are put back afterwards for the remainder of the solve.
      inner->pre_xLoBnds[0] = 1.0;  // above its upper bound
      inner->pre_xUpBnds[0] = 0.0;
      lbfgsbSolveRun(inner, 0);
      code = inner->returnCode;
      inner->pre_xLoBnds[0] = keptLo;
      inner->pre_xUpBnds[0] = keptUp;
    });
    ZV_solve(zc.get());
  }
  EXPECT_EQ(code, -600);
  EXPECT_NE(captured.text().find("LBFGSB: Error 5\n"), std::string::npos) << captured.text();

  altest::InsideSolve probe([](ZV_context *inner) {
    // The forced failure lasts only until the probe's function returns, so it covers the driver's
    // run and not the rest of the solve.
    zvtest::ForcedAllocationFailure failing(0);
    lbfgsbSolveRun(inner, 0);
  });
  EXPECT_EQ(ZV_solve(zc.get()), -503);
}

}  // namespace
