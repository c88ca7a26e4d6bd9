// One primal-dual LP period at unit level: the gap estimate and its radius
// floor, the step-size rule, the candidate choice on equal gaps, the
// period's iteration limit and the step-failure hand-backs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "auglag/pdlp_gap.h"
#include "auglag/pdlp_iterate.h"
#include "auglag/pdlp_step_size.h"
#include "pdlp_harness.h"
#include "support/test_support.h"

namespace pdlptest {
namespace {

// min -x0 - x1  s.t.  x0 <= 1,  x1 <= 2,  x >= 0; every scale factor 1.
// At the optimum (1, 2) with multipliers (1, 1) every gradient and residual
// is exactly 0.
TestLp identityLp() {
  TestLp lp;
  lp.addVariable(0.0, kInf, -1.0);
  lp.addVariable(0.0, kInf, -1.0);
  lp.addRow(-kInf, 1.0, {{0, 1.0}});
  lp.addRow(-kInf, 2.0, {{1, 1.0}});
  return lp;
}

void startAtOptimum(PdlpHarness &h) {
  h.point = {1.0, 2.0, 0.0, 0.0};
  h.mult = {1.0, 1.0, 0.0, 0.0};
}

TEST(PdlpIterate, GapEstimateHalvesItsStepIntoTheRadiusAndFloorsTheRadius) {
  // One variable in [0, 10] at 5 with gradient 1, weight 1: the step t fits
  // when t <= rho, and the estimate is t / rho; rho is at least 1e-4.
  TestLp lp;
  lp.addVariable(0.0, 10.0, 0.0);
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), lp);
  ASSERT_EQ(h.state().pweight, 1.0);
  struct Case {
    double x, r, errorSum, gap;
  };
  const Case cases[] = {
      {5.0, 0.0, 0.0, std::ldexp(1.0, -14) / 1e-4},   // first period: radius 0
      {5.0, 1e-5, 0.0, std::ldexp(1.0, -14) / 1e-4},  // below the floor
      {5.0, 1e-2, 0.0, std::ldexp(1.0, -7) / 1e-2},
      {0.0, 0.0, 3.0, 3.0 / 1e-4},  // at the bound nothing moves: the errors stand in
  };
  for (const Case &c : cases) {
    double xs[] = {c.x}, ys[] = {0.0}, lo[] = {0.0}, up[] = {10.0}, gx[] = {1.0}, gy[] = {0.0};
    EXPECT_DOUBLE_EQ(pdlpNormalizedGap(zc.get(), &h.state(), h.view(), xs, ys, lo, up, 1, c.r, gx, gy, c.errorSum),
                     c.gap)
        << "x " << c.x << " r " << c.r;
  }
}

TEST(PdlpIterate, StepLimitAndNextStepSize) {
  EXPECT_EQ(pdlpStepLimit(3.0, 2.0), 1.5);
  EXPECT_EQ(pdlpStepLimit(3.0, -2.0), DBL_MAX);  // D < 0: no limit
  EXPECT_EQ(pdlpStepLimit(0.0, 0.0), DBL_MAX);   // nothing moved: no 0/0
  EXPECT_TRUE(std::isnan(pdlpStepLimit(1.0, NAN)));
  struct Case {
    double limit, eta;
    int64_t w;
    bool accepted;
    double next;
  };
  const double shrink2 = 1.0 - std::pow(2.0, -0.3), grow4 = 1.0 + std::pow(4.0, -0.6);
  const Case cases[] = {
      {10.0, 1.0, 1, true, 2.0},              // first iteration doubles
      {0.5, 1.0, 1, false, 0.5 * shrink2},    // a rejected first trial retries below its limit
      {10.0, 1.0, 4, true, grow4},            // growth bound
      {1.0, 1.0, 4, false, 1.0 - std::pow(4.0, -0.3)},  // limit bound
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(pdlpNextStepSize(c.limit, c.eta, c.w, c.accepted), c.next) << "w " << c.w;
  }
}

TEST(PdlpIterate, PeriodAtTheOptimumAcceptsTheStillStepAndChoosesTheAverageOnEqualGaps) {
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), identityLp());
  startAtOptimum(h);
  EXPECT_EQ(h.period(), 0);
  EXPECT_EQ(h.subIterTotal, 1);  // gap 0 <= 0.9 * 0 restarts at once
  EXPECT_EQ(h.state().isAvrg, 1);
  EXPECT_EQ(h.state().optGap, 0.0);
  const std::vector<double> x = {1.0, 2.0, 0.0, 0.0}, y = {1.0, 1.0};
  for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(h.point[k], x[k], 1e-15);
  for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(h.mult[i], y[i], 1e-15);
}

TEST(PdlpIterate, PeriodWithoutGapRestartEndsAfterItsIterationLimit) {
  // At the optimum every gap estimate falls back to errorSum / 1e-4, so the
  // candidate never reaches 0.9 of the entry gap.
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), identityLp());
  startAtOptimum(h);
  h.errorSum = 1.0;
  struct Case {
    int32_t entry, after;
  };
  const Case cases[] = {{0, 100}, {150, 250}, {300, 450}, {401, 601}};
  for (const Case &c : cases) {
    h.subIterTotal = c.entry;
    EXPECT_EQ(h.period(), 0);
    EXPECT_EQ(h.subIterTotal, c.after) << "entry " << c.entry;
  }
}

TEST(PdlpIterate, StepFailureHandsBackTheEntryPoint) {
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), twoByTwoLp());
  ASSERT_EQ(h.period(), 0);
  ASSERT_GT(h.subIterTotal, 0);
  // A gradient that turns every trial into NaN: the search rejects all 100.
  PdlpState &st = h.state();
  st.primalGrad[0] = NAN;
  const std::vector<double> point = h.point, mult = h.mult, resid(st.dualResid, st.dualResid + st.m);
  const int32_t iterations = h.subIterTotal;
  const double nu = st.nu;
  EXPECT_EQ(h.period(), kPdlpStepFailure);
  EXPECT_EQ(h.point, point);
  EXPECT_EQ(h.mult, mult);
  EXPECT_EQ(std::vector<double>(st.dualResid, st.dualResid + st.m), resid);
  EXPECT_EQ(h.subIterTotal, iterations);
  EXPECT_EQ(st.nu, nu);
}

// A failure after accepted iterations hands back their candidate (here the
// average of the one accepted iterate) with A x of that point, not the
// entry point. An undefined cost entry makes every gradient after the first
// iteration NaN, so the second iteration rejects all its trials; the large
// error sum keeps the period from restarting after the first.
TEST(PdlpIterate, StepFailureAfterAcceptedIterationsHandsBackTheirCandidate) {
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), twoByTwoLp());
  ASSERT_EQ(h.period(), 0);
  const std::vector<double> entry = h.point;
  const int32_t iterations = h.subIterTotal;
  const_cast<double *>(h.view().objGrad)[0] = NAN;
  h.errorSum = 1e9;
  EXPECT_EQ(h.period(), kPdlpStepFailure);
  EXPECT_EQ(h.subIterTotal, iterations + 1);
  EXPECT_EQ(h.state().isAvrg, 1);
  EXPECT_GT(std::fabs(h.point[0] - entry[0]) + std::fabs(h.point[1] - entry[1]), 0.1);
  const TestLp &lp = h.lp();
  std::vector<double> ax(lp.m, 0.0);
  for (size_t e = 0; e < lp.values.size(); ++e) ax[lp.rowIndex[e]] += lp.values[e] * h.point[lp.colIndex[e]];
  for (int32_t i = 0; i < lp.m; ++i) EXPECT_NEAR(h.state().axCache[i], ax[i], 1e-12 * (1.0 + std::fabs(ax[i]))) << i;
}

}  // namespace
}  // namespace pdlptest
