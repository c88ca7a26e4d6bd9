// The bounded quasi-Newton driver through the C interface (nlp_algorithm 6,
// al_method 1): known optima, bound multipliers, limits, the iteration log
// and the ends an evaluation failure takes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace {

// Rosenbrock's function in a host routine; it fails (or answers a NaN
// gradient entry) while x1 lies above failAbove.
struct RosenbrockHost {
  // The default lies far beyond any point these tests visit, so a host left unchanged does not
  // fail.
  double failAbove = 1e30;
  bool nanGradient = false;  // the failure is a NaN gradient entry
  int failCode = -502;       // code of a failing objective routine
  // Lets a test prove that the failing path was really taken, even when the solve recovers and
  // ends well.
  int failures = 0;
};

// In NaN mode the value is still delivered, so the failure comes from the gradient alone.
// Otherwise the routine returns its code before writing the objective.
int rosenbrockValue(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  auto *h = static_cast<RosenbrockHost *>(user);
  const double *x = req->x;
  if (!h->nanGradient && x[1] > h->failAbove) {
    ++h->failures;
    return h->failCode;
  }
  const double a = 1.0 - x[0], b = x[1] - x[0] * x[0];
  *res->obj = a * a + 100.0 * b * b;
  return 0;
}

int rosenbrockGradient(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  auto *h = static_cast<RosenbrockHost *>(user);
  const double *x = req->x;
  const double b = x[1] - x[0] * x[0];
  res->objGrad[0] = -2.0 * (1.0 - x[0]) - 400.0 * x[0] * b;
  res->objGrad[1] = 200.0 * b;
  // The routine still returns 0 here, so the driver can learn of the failure only by looking at
  // the gradient entries themselves.
  if (h->nanGradient && x[1] > h->failAbove) {
    ++h->failures;
    res->objGrad[1] = std::nan("");
  }
  return 0;
}

void selectDriver(ZV_context *zc) {
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_AL_METHOD, ZV_AL_METHOD_BC_LBFGSB), 0);
}

// The callbacks receive the host by pointer, so it must outlive the solve. The helper returns void
// because the ASSERT macros need that.
void buildRosenbrockModel(ZV_context *zc, RosenbrockHost *host, double x0, double x1) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, rosenbrockValue, &cb), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, host), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, 0, nullptr, nullptr, rosenbrockGradient), 0);
  const double start[2] = {x0, x1};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, start), 0);
}

// SetUp attaches the output capture before selecting the driver, so messages from the settings are
// caught too. Tests that loop over cases build a context of their own for each case and leave the
// one held here unsolved.
class LbfgsbSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    capture = std::make_unique<zvtest::OutputCapture>(ctx());
    selectDriver(ctx());
  }
  ZV_context *ctx() const { return zc.get(); }
  const std::string &out() const { return capture->text(); }

  void buildRosenbrock(RosenbrockHost *host, double x0, double x1) { buildRosenbrockModel(ctx(), host, x0, x1); }
  // EXPECT is used in this and the next two getters because ASSERT cannot stand in a function that
  // returns a value.
  std::vector<double> solution(int n) const {
    std::vector<double> x(static_cast<size_t>(n));
    EXPECT_EQ(ZV_get_var_primal_values_all(ctx(), x.data()), 0);
    return x;
  }
  double objective() const {
    double f = 0.0;
    EXPECT_EQ(ZV_get_obj_value(ctx(), &f), 0);
    return f;
  }
  int iterations() const {
    // Starts at -1 so that a getter which writes nothing cannot pass for a run of zero iterations.
    int k = -1;
    EXPECT_EQ(ZV_get_number_iters(ctx(), &k), 0);
    return k;
  }

  // Declared before the capture, so it is destroyed after it; the capture is built on this
  // context.
  zvtest::ContextFixture zc;
  std::unique_ptr<zvtest::OutputCapture> capture;
};

// The iteration numbers of the logged lines (the lines of six columns).
std::vector<int> loggedIterations(const std::string &text) {
  std::vector<int> iters;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // The digit test also guards stoi, which throws on a word such as a column title.
    if (w.size() != 6 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
    iters.push_back(std::stoi(w[0]));
  }
  return iters;
}

// min 0.5 x'Qx + q'x on [0, 1]^50, Q tridiagonal (4 on the diagonal, -1 off
// it), q built so that x* has variables j % 10 in {0,1,2} at 0, {3,4,5} at 1
// and the rest inside, with gradient entries mu_j = 1 + j/50 pushing the
// active ones onto their bounds.
TEST_F(LbfgsbSolve, BoxQpReachesItsConstructedSolution) {
  constexpr int n = 50;
  std::vector<double> xs(n), mu(n, 0.0), grad(n, 0.0);
  std::vector<int> side(n);  // -1 at 0, +1 at 1, 0 inside
  for (int j = 0; j < n; ++j) {
    const int r = j % 10;
    side[j] = r < 3 ? -1 : (r < 6 ? 1 : 0);
    // Inside values run from 0.2 at r = 6 to 0.5 at r = 9, well away from both bounds.
    xs[j] = side[j] < 0 ? 0.0 : (side[j] > 0 ? 1.0 : 0.2 + 0.1 * (r - 6));
    if (side[j] != 0) mu[j] = 1.0 + j / 50.0;
    // These are the gradient entries wanted at x*. For j = 3 the variable sits at 1 and the entry
    // is -1.06, so moving back inside would raise the objective.
    grad[j] = side[j] < 0 ? mu[j] : -mu[j] * side[j];  // > 0 at 0, < 0 at 1
  }
  ASSERT_EQ(ZV_add_vars(ctx(), n, nullptr), 0);
  std::vector<int> r1, r2;
  std::vector<double> coef;
  for (int j = 0; j < n; ++j) {
    double qx = 4.0 * xs[j];
    // The factor 0.5 halves the diagonal 4 to 2, while the two symmetric off-diagonal entries
    // merge into one term: 0.5 * (-1 - 1) = -1.
    r1.push_back(j), r2.push_back(j), coef.push_back(2.0);
    if (j + 1 < n) {
      qx -= xs[j + 1];
      r1.push_back(j), r2.push_back(j + 1), coef.push_back(-1.0);
    }
    if (j > 0) qx -= xs[j - 1];
    // Choosing q = grad - Qx* makes the gradient at x* exactly the wanted one. For j = 2, Qx* is
    // -1 because only x3 = 1 contributes, and q becomes 1.04 + 1 = 2.04.
    ASSERT_EQ(ZV_add_obj_linear_term(ctx(), j, grad[j] - qx), 0);
  }
  ASSERT_EQ(ZV_add_obj_quadratic_struct(ctx(), static_cast<int64_t>(coef.size()), r1.data(), r2.data(),
                                        coef.data()),
            0);
  const std::vector<double> zeros(n, 0.0), ones(n, 1.0), start(n, 0.5);
  ASSERT_EQ(ZV_set_var_lobnds_all(ctx(), zeros.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(ctx(), ones.data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), start.data()), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_EQ(ctx()->terminationFlag, 1);
  const std::vector<double> x = solution(n);
  std::vector<double> lambda(n);
  ASSERT_EQ(ZV_get_var_dual_values_all(ctx(), lambda.data()), 0);
  double lowerSign = 0.0, upperSign = 0.0;
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(x[j], xs[j], 1e-5) << j;
    if (side[j] == 0) {
      EXPECT_EQ(lambda[j], 0.0) << j;
      continue;
    }
    EXPECT_NEAR(std::fabs(lambda[j]), mu[j], 1e-5) << j;
    // No sign convention is assumed: the first active variable on each side sets the sign, later
    // ones on that side must agree, and the check after the loop wants the two sides opposite.
    double &sign = side[j] < 0 ? lowerSign : upperSign;
    if (sign == 0.0) sign = lambda[j] > 0.0 ? 1.0 : -1.0;
    EXPECT_EQ(lambda[j] > 0.0 ? 1.0 : -1.0, sign) << j;
  }
  EXPECT_EQ(lowerSign, -upperSign);
}

TEST_F(LbfgsbSolve, RosenbrockFreeAndBounded) {
  struct Case {
    double x0, x1;
    double upper0;  // bound on x0 (1e30: none)
    double want0, want1, wantF, wantLambda0;
  };
  // With x0 held at 0.5 the best x1 is 0.5 squared, 0.25, which leaves f = (1 - 0.5)^2 = 0.25. The
  // gradient in x0 is then -2 * 0.5 = -1, hence a multiplier of size 1.
  const Case cases[] = {
      {-1.2, 1.0, 1e30, 1.0, 1.0, 0.0, 0.0},
      {-1.2, 1.0, 0.5, 0.5, 0.25, 0.25, 1.0},
      {2.0, 3.0, 0.5, 0.5, 0.25, 0.25, 1.0},  // the start lies outside the box
  };
  for (const Case &c : cases) {
    // A fresh context for each case keeps a bound or a solution from reaching the next one.
    zvtest::ContextFixture local;
    selectDriver(local.get());
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_OUTLEV, 0), 0);
    RosenbrockHost host;
    buildRosenbrockModel(local.get(), &host, c.x0, c.x1);
    if (c.upper0 < 1e20) {
      ASSERT_EQ(ZV_set_var_upbnd(local.get(), 0, c.upper0), 0);
    }
    ASSERT_EQ(ZV_solve(local.get()), 0) << c.x0 << " " << c.upper0;
    double x[2] = {0.0, 0.0}, f = -1.0, lambda[2] = {0.0, 0.0};
    ASSERT_EQ(ZV_get_var_primal_values_all(local.get(), x), 0);
    ASSERT_EQ(ZV_get_obj_value(local.get(), &f), 0);
    ASSERT_EQ(ZV_get_var_dual_values_all(local.get(), lambda), 0);
    EXPECT_NEAR(x[0], c.want0, 1e-5);
    EXPECT_NEAR(x[1], c.want1, 1e-5);
    EXPECT_NEAR(f, c.wantF, 1e-10);
    EXPECT_NEAR(std::fabs(lambda[0]), c.wantLambda0, 1e-5);
    // x1 has no bounds in any case, so its multiplier must be exactly 0, not merely small.
    EXPECT_EQ(lambda[1], 0.0);
  }
}

TEST_F(LbfgsbSolve, IterationLimit) {
  RosenbrockHost host;
  buildRosenbrock(&host, -1.2, 1.0);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_MAXIT, 5), 0);
  EXPECT_EQ(ZV_solve(ctx()), -400) << out();
  EXPECT_EQ(iterations(), 5);
}

TEST_F(LbfgsbSolve, TimeLimit) {
  RosenbrockHost host;
  buildRosenbrock(&host, -1.2, 1.0);
  // So small a limit has passed by the time a clock is compared with it, which keeps the result
  // independent of the machine's speed.
  ASSERT_EQ(ZV_set_double_param(ctx(), ZV_PARAM_MAXTIME, 1e-12), 0);
  EXPECT_EQ(ZV_solve(ctx()), -401) << out();
}

TEST_F(LbfgsbSolve, IterationLogFollowsOutlev) {
  for (int outlev : {0, 1, 2, 3}) {
    zvtest::ContextFixture local;
    zvtest::OutputCapture captured(local.get());
    selectDriver(local.get());
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_OUTLEV, outlev), 0);
    RosenbrockHost host;
    buildRosenbrockModel(local.get(), &host, -1.2, 1.0);
    ASSERT_EQ(ZV_solve(local.get()), 0);
    int total = 0;
    ASSERT_EQ(ZV_get_number_iters(local.get(), &total), 0);
    // More than 20 iterations guarantee at least two logged lines at level 2, so the step of ten
    // is really tested.
    ASSERT_GT(total, 20);
    std::vector<int> want;
    for (int k = 1; k <= total; ++k) {
      // Level 3 lists each iteration, level 2 each tenth, and levels 0 and 1 none. With 23
      // iterations level 2 would want 10 and 20.
      if (outlev > 2 || (outlev == 2 && k % 10 == 0)) want.push_back(k);
    }
    EXPECT_EQ(loggedIterations(captured.text()), want) << captured.text();
    EXPECT_EQ(captured.text().find("  Iter  ") != std::string::npos, outlev > 1) << outlev;
  }
}

TEST_F(LbfgsbSolve, StartWithinToleranceLogsNoIteration) {
  RosenbrockHost host;
  // At (1, 1) both gradient entries are 0, so the start already meets the tolerance.
  buildRosenbrock(&host, 1.0, 1.0);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  EXPECT_EQ(iterations(), 0);
  EXPECT_TRUE(loggedIterations(out()).empty()) << out();
}

// Failures at a line-search trial make the iteration backtrack; at the start
// point, or of another kind, they end the run with their own code.
TEST_F(LbfgsbSolve, EvaluationFailuresKeepTheirCode) {
  struct Case {
    bool nanGradient;
    int failCode;
    double start1;
    int want;
  };
  const Case cases[] = {
      {false, -502, 1.0, 0},   // the first trial (x1 near 1.38) fails
      {true, -502, 1.0, 0},
      {false, -502, 1.4, -502},
      {true, -502, 1.4, -502},
      {false, -7, 1.0, -500},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture local;
    zvtest::OutputCapture captured(local.get());
    selectDriver(local.get());
    RosenbrockHost host;
    // The limit lies above the solution's x1 = 1 and between the two starts 1.0 and 1.4, so the
    // same host can fail at a trial or at the start.
    host.failAbove = 1.3;
    host.nanGradient = c.nanGradient;
    host.failCode = c.failCode;
    buildRosenbrockModel(local.get(), &host, -1.2, c.start1);
    EXPECT_EQ(ZV_solve(local.get()), c.want) << c.nanGradient << " " << c.start1 << captured.text();
    EXPECT_GT(host.failures, 0);
    if (c.nanGradient && c.want != 0) {
      EXPECT_NE(captured.text().find("\nERROR: Objective gradient element objGrad[1]\n"
                                     "       is undefined at the current point.\n"
                                     "       No further progress can be made.\n"),
                std::string::npos)
          << captured.text();
    }
    if (c.want == 0) {
      double x[2] = {0.0, 0.0};
      ASSERT_EQ(ZV_get_var_primal_values_all(local.get(), x), 0);
      EXPECT_NEAR(x[0], 1.0, 1e-5);
      EXPECT_NEAR(x[1], 1.0, 1e-5);
    }
  }
}

// Every trial from (-1.2, 1) raises x1 above 1 and fails: the search gives
// up with no pairs stored, and the start point comes back with its values.
TEST_F(LbfgsbSolve, FailedLineSearchHandsBackTheLastIterate) {
  RosenbrockHost host;
  // The host's test is strict, so the start with x1 equal to 1.0 can still be evaluated while any
  // rise above it fails.
  host.failAbove = 1.0;
  buildRosenbrock(&host, -1.2, 1.0);
  EXPECT_EQ(ZV_solve(ctx()), -102) << out();
  EXPECT_NE(out().find("LBFGSB: ABNORMAL_LNSRCH termination\n"), std::string::npos) << out();
  const std::vector<double> x = solution(2);
  // Exact equality is meant: the start must come back untouched, not recomputed from a step.
  EXPECT_EQ(x[0], -1.2);
  EXPECT_EQ(x[1], 1.0);
  // f(-1.2, 1) = 2.2^2 + 100 * 0.44^2 = 4.84 + 19.36 = 24.2.
  EXPECT_NEAR(objective(), 24.2, 1e-12);
  // Filled with ones, so the zeros checked below must have been written by the getter.
  std::vector<double> lambda(2, 1.0);
  ASSERT_EQ(ZV_get_var_dual_values_all(ctx(), lambda.data()), 0);
  EXPECT_EQ(lambda[0], 0.0);
  EXPECT_EQ(lambda[1], 0.0);
}

TEST_F(LbfgsbSolve, EvaluationLimitStopsTheRun) {
  RosenbrockHost host;
  buildRosenbrock(&host, -1.2, 1.0);
  ASSERT_EQ(ZV_set_int_param(ctx(), ZV_PARAM_MAXFEVALS, 8), 0);
  EXPECT_EQ(ZV_solve(ctx()), -402) << out();
  int evals = 0;
  ASSERT_EQ(ZV_get_number_FC_evals(ctx(), &evals), 0);
  // The count may end one above the limit of 8, but no further.
  EXPECT_LE(evals, 9);
}

}  // namespace
