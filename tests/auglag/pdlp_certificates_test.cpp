// Infeasible and unbounded LPs under the first-order primal-dual method:
// the certificate test on restart-point displacements, and the ends through
// ZV_solve (lp_algorithm pdlp, presolve 0): -200 and -300 with their exit
// lines, a badly scaled LP that ends, and maxit bounding the method's
// iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "auglag/pdlp_rays.h"
#include "pdlp_harness.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace pdlptest {
namespace {

// Lies well below kInf (1e30), so the missing sides and bounds of the test LPs fall outside this
// range.
constexpr double kRange = 1e20;
constexpr double kRayTol = 1e-8;

// x0 + x1 <= 4 and x0 + x1 >= 5, x >= 0, min x0 + x1.
TestLp infeasibleLp() {
  TestLp lp;
  lp.addVariable(0.0, kInf, 1.0);
  lp.addVariable(0.0, kInf, 1.0);
  lp.addRow(-kInf, 4.0, {{0, 1.0}, {1, 1.0}});
  lp.addRow(5.0, kInf, {{0, 1.0}, {1, 1.0}});
  return lp;
}

// min -x0 - x1 s.t. x0 - x1 <= 4, x >= 0: unbounded along (1, 1).
TestLp unboundedLp() {
  TestLp lp;
  lp.addVariable(0.0, kInf, -1.0);
  lp.addVariable(0.0, kInf, -1.0);
  lp.addRow(-kInf, 4.0, {{0, 1.0}, {1, -1.0}});
  return lp;
}

TEST(PdlpCertificates, DisplacementsThatProveInfeasibilityOrUnboundedness) {
  struct Case {
    const char *name;
    TestLp lp;
    std::vector<double> dx, dy;
    PdlpRay want;
  };
  // dy weighs the rows. Weights (1, -1) cancel x0 + x1 and leave 0 <= 4 - 5 = -1, a contradiction;
  // weights (1, 0) leave x0 + x1 <= 4, which x = 0 meets. In the unbounded LP, dx = (1, 1) changes
  // the cost by -2 and the row by 1 - 1 = 0; (1, 0) also descends but adds 1 to the row and so
  // runs into its side 4; (-1, -1) raises the cost by 2.
  const Case cases[] = {
      {"two rows that exclude each other", infeasibleLp(), {0.0, 0.0}, {1.0, -1.0}, PdlpRay::Dual},
      {"dual step of one row only", infeasibleLp(), {0.0, 0.0}, {1.0, 0.0}, PdlpRay::None},
      {"descent along the open direction", unboundedLp(), {1.0, 1.0}, {0.0}, PdlpRay::Primal},
      {"descent into the row's finite side", unboundedLp(), {1.0, 0.0}, {0.0}, PdlpRay::None},
      {"ascent", unboundedLp(), {-1.0, -1.0}, {0.0}, PdlpRay::None},
      {"a feasible bounded LP", twoByTwoLp(), {1.0, 1.0}, {1.0, 1.0}, PdlpRay::None},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    // The harness just supplies the view here; no period runs, so the displacements are the
    // hand-made ones of the case.
    PdlpHarness h(zc.get(), c.lp);
    EXPECT_EQ(pdlpRayCertificate(h.view(), kRange, c.dx.data(), c.dy.data(), kRayTol), c.want) << c.name;
  }
}

// Entry k puts values[k] at rows[k], cols[k]. The variable and row counts come from the lengths of
// cost and cLo, so the other bound vectors must match them.
struct SolveCase {
  const char *name;
  std::vector<double> cost, xLo, xUp, cLo, cUp;
  std::vector<int> rows, cols;
  std::vector<double> values;
};

struct LpOutcome {
  int rc = 0;
  double f = 0.0;
  int firstOrderIterations = 0;
  std::vector<double> x;
  std::string log;
};

// A maxit of 0 leaves the context's iteration limit alone. The checks are EXPECT because ASSERT
// needs a function returning void; a failed setting is reported and the solve still runs.
LpOutcome solvePdlp(const SolveCase &c, int maxit, double maxtime) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const int n = static_cast<int>(c.cost.size()), m = static_cast<int>(c.cLo.size());
  EXPECT_EQ(ZV_load_lp(zc.get(), n, c.cost.data(), c.xLo.data(), c.xUp.data(), m, c.cLo.data(), c.cUp.data(),
                       static_cast<int64_t>(c.values.size()), c.rows.data(), c.cols.data(), c.values.data()),
            0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_LP_ALGORITHM, ZV_LP_ALG_PDLP), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_PRESOLVE, 0), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 2), 0);
  EXPECT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIME, maxtime), 0);
  if (maxit > 0) {
    EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, maxit), 0);
  }
  LpOutcome r;
  // Kept for the caller and not checked, since the tests expect nonzero ends; the point and
  // objective must be readable after those too.
  r.rc = ZV_solve(zc.get());
  r.log = out.text();
  r.x.assign(static_cast<size_t>(n), 0.0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc.get(), r.x.data()), 0);
  EXPECT_EQ(ZV_get_obj_value(zc.get(), &r.f), 0);
  r.firstOrderIterations = zc->alSubIterTotal;
  return r;
}

constexpr double kHangLimit = 10.0;
// Same LP as infeasibleLp(); the 1e30 entries mark sides and bounds that do not exist.
const SolveCase kInfeasible{"infeasible", {1, 1}, {0, 0}, {1e30, 1e30}, {-1e30, 5}, {4, 1e30},
                            {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
const SolveCase kUnbounded{"unbounded", {-1, -1}, {0, 0}, {1e30, 1e30}, {-1e30}, {4}, {0, 0}, {0, 1}, {1, -1}};
// min -x0 - x1 s.t. x0 + 2 x1 <= 4, 3 x0 + x1 <= 6 with rows scaled by 1e15.
const SolveCase kScaled{"rows scaled by 1e15", {-1, -1},     {0, 0},       {1e30, 1e30},
                        {-1e30, -1e30},        {4e15, 6e15}, {0, 0, 1, 1}, {0, 1, 0, 1},
                        {1e15, 2e15, 3e15, 1e15}};
const SolveCase kSmall{"small", {-1, -1}, {0, 0}, {1e30, 1e30}, {-1e30, -1e30}, {4, 6},
                       {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 2, 3, 1}};

TEST(PdlpCertificates, InfeasibleLpEndsWithMinus200) {
  const LpOutcome r = solvePdlp(kInfeasible, 0, kHangLimit);
  EXPECT_EQ(r.rc, -200) << r.log;
  EXPECT_NE(r.log.find("EXIT: Convergence to an infeasible point. The problem is determined\n"
                       "      to be infeasible.\n"),
            std::string::npos)
      << r.log;
  // The point lies between the two rows and the objective is its own.
  const double sum = r.x[0] + r.x[1];
  EXPECT_GT(sum, 4.0 - 1e-6);
  EXPECT_LT(sum, 5.0 + 1e-6);
  EXPECT_NEAR(r.f, sum, 1e-9 * std::fabs(sum));
}

TEST(PdlpCertificates, UnboundedLpEndsWithMinus300) {
  const LpOutcome r = solvePdlp(kUnbounded, 0, kHangLimit);
  EXPECT_EQ(r.rc, -300) << r.log;
  EXPECT_NE(r.log.find("EXIT: Problem appears to be unbounded."), std::string::npos) << r.log;
  // Far out along the ray (1, 1), inside the row and the bounds.
  EXPECT_GT(r.x[0], 1e6);
  EXPECT_NEAR(r.x[1] / r.x[0], 1.0, 1e-3);
  // The allowance grows with x0, because the difference of two large numbers loses absolute
  // accuracy: at x0 = 1e7 the limit is 4 + 10.
  EXPECT_LE(r.x[0] - r.x[1], 4.0 + 1e-6 * r.x[0]);
  EXPECT_NEAR(r.f, -(r.x[0] + r.x[1]), 1e-9 * std::fabs(r.f));
}

TEST(PdlpCertificates, BadlyScaledLpEndsBeforeTheTimeLimit) {
  const LpOutcome r = solvePdlp(kScaled, 0, kHangLimit);
  // Every code but -401 and -411 passes: the test asks that the solve ends in time, not what it
  // concludes.
  EXPECT_NE(r.rc, -401) << r.log;
  EXPECT_NE(r.rc, -411) << r.log;
}

TEST(PdlpCertificates, MaxitBoundsTheFirstOrderIterations) {
  constexpr int kMaxit = 30;
  const LpOutcome r = solvePdlp(kSmall, kMaxit, kHangLimit);
  EXPECT_TRUE(r.rc == -400 || r.rc == -410) << r.rc << r.log;
  // Equality, not just an upper limit: a period can run 100 iterations without a restart, so a
  // limit tested between periods alone could overshoot 30.
  EXPECT_EQ(r.firstOrderIterations, kMaxit);
  EXPECT_NE(r.log.find("EXIT: Iteration limit reached."), std::string::npos) << r.log;
}

}  // namespace
}  // namespace pdlptest
