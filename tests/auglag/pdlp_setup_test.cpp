// The set-up of a primal-dual LP run: scale factors, first step size and
// primal weight on small matrices with known factors, and the primal-weight
// update between periods.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "auglag/pdlp_setup.h"
#include "pdlp_harness.h"
#include "support/test_support.h"

namespace pdlptest {
namespace {

constexpr double kTol = 1e-14;

struct SetUpCase {
  std::string name;
  TestLp lp;
  std::vector<double> rowScale, colScale;
  double pweight, nu;
};

std::vector<SetUpCase> setUpCases() {
  std::vector<SetUpCase> cases;
  // Entries all 1: Ruiz keeps every factor at 1, the l1 pass divides by the
  // root of each row's and column's count.
  TestLp ones;
  for (int j = 0; j < 3; ++j) ones.addVariable(0.0, kInf, 0.0);
  ones.addRow(-kInf, 1.0, {{0, 1.0}, {1, 1.0}, {2, 1.0}});
  ones.addRow(1.0, kInf, {{0, 1.0}, {1, 1.0}});
  ones.addRow(2.0, 2.0, {{0, 1.0}});
  const double r2 = 1.0 / std::sqrt(2.0), r3 = 1.0 / std::sqrt(3.0);
  cases.push_back({"all-ones entries, zero objective", ones, {r3, r2, 1.0}, {r3, r2, 1.0}, 1.0, std::sqrt(3.0)});
  // One entry 2: both factors 1/sqrt 2, scaled entry 1; the weight is
  // |c d_col| / |d_row b| = 3 / 4.
  TestLp single;
  single.addVariable(0.0, kInf, -3.0);
  single.addRow(-kInf, 4.0, {{0, 2.0}});
  cases.push_back({"one entry", single, {r2}, {r2}, 0.75, 1.0});
  // A variable in no row makes the scaling fail: the entries stay 1e-4 and
  // the step is 1, not 1e4; with entries 1e-2 it is 100.
  for (const double entry : {1e-4, 1e-2}) {
    TestLp unscaled;
    unscaled.addVariable(0.0, kInf, 2.0);
    unscaled.addVariable(0.0, kInf, 0.0);
    unscaled.addRow(-kInf, 1.0, {{0, entry}});
    cases.push_back({"variable in no row, entry " + std::to_string(entry), unscaled, {1.0}, {1.0, 1.0}, 2.0,
                     entry < 1e-3 ? 1.0 : 1.0 / entry});
  }
  return cases;
}

TEST(PdlpSetUp, ScaleFactorsStepSizeAndPrimalWeight) {
  for (const SetUpCase &c : setUpCases()) {
    zvtest::ContextFixture zc;
    PdlpHarness h(zc.get(), c.lp);
    const PdlpState &st = h.state();
    for (size_t i = 0; i < c.rowScale.size(); ++i) {
      EXPECT_NEAR(st.rowScale[i], c.rowScale[i], kTol) << c.name << " row " << i;
      EXPECT_NEAR(st.rowScaleInv[i] * c.rowScale[i], 1.0, kTol) << c.name << " row " << i;
    }
    for (size_t j = 0; j < c.colScale.size(); ++j) {
      EXPECT_NEAR(st.colScale[j], c.colScale[j], kTol) << c.name << " column " << j;
      EXPECT_NEAR(st.colScaleInv[j] * c.colScale[j], 1.0, kTol) << c.name << " column " << j;
    }
    for (int32_t k = 0; k < st.nSlack; ++k) {
      EXPECT_EQ(st.slackRowScale[k], st.rowScale[st.slackRow[k]]) << c.name;
    }
    EXPECT_NEAR(st.pweight, c.pweight, kTol) << c.name;
    EXPECT_NEAR(st.nu, c.nu, kTol * c.nu) << c.name;
    EXPECT_EQ(st.numMv, 1) << c.name;  // the step-size pass
  }
}

TEST(PdlpSetUp, RowsGetSlackEntriesAndRightHandSidesByKind) {
  TestLp lp;
  lp.addVariable(0.0, kInf, 1.0);
  lp.addRow(-1.0, 3.0, {{0, 1.0}});   // ranged: a slack after the one-sided ones
  lp.addRow(2.0, kInf, {{0, 1.0}});   // lower only
  lp.addRow(5.0, 5.0, {{0, 1.0}});    // equality: no slack
  lp.addRow(-kInf, kInf, {{0, 1.0}}); // free: a position that stays 0
  lp.addRow(-kInf, 4.0, {{0, 1.0}});  // upper only
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), lp);
  const PdlpState &st = h.state();
  EXPECT_EQ(st.pointLen, 1 + 4);
  ASSERT_EQ(st.nSlack, 3);
  EXPECT_EQ(std::vector<int32_t>(st.slackRow, st.slackRow + 3), (std::vector<int32_t>{1, 4, 0}));
  EXPECT_EQ(std::vector<double>(st.slackSign, st.slackSign + 3), (std::vector<double>{-1.0, 1.0, -1.0}));
  EXPECT_EQ(std::vector<double>(st.rhs, st.rhs + 5), (std::vector<double>{-1.0, 2.0, 5.0, 0.0, 4.0}));
}

TEST(PdlpSetUp, PrimalWeightMovesToTheGeometricMeanOfItselfAndTheDisplacementRatio) {
  // Factors 1 (a variable in no row), weight 2: dx of norm 1 and dy of norm 8
  // give sqrt(2 * 8) = 4; a point that did not move keeps the weight.
  TestLp lp;
  lp.addVariable(0.0, kInf, 2.0);
  lp.addVariable(0.0, kInf, 0.0);
  lp.addRow(-kInf, 1.0, {{0, 1.0}});
  struct Case {
    std::vector<double> step, multStep;
    double weight;
  };
  const Case cases[] = {
      {{0.6, 0.8, 0.0}, {8.0, 5.0, 5.0}, 4.0},
      {{0.0, 0.0, 0.0}, {8.0, 0.0, 0.0}, 2.0},
      {{0.6, 0.8, 0.0}, {1e-6, 0.0, 0.0}, 2.0},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    PdlpHarness h(zc.get(), lp);
    ASSERT_EQ(h.state().pweight, 2.0);
    pdlpUpdatePrimalWeight(&h.state(), c.step.data(), c.multStep.data());
    EXPECT_NEAR(h.state().pweight, c.weight, kTol);
  }
}

}  // namespace
}  // namespace pdlptest
