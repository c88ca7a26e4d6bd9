// Primal-dual LP periods driven to a tight tolerance reach the known optima
// of small LPs, a random LP built from a known primal-dual pair, LPs with
// ranged and free rows, and Netlib LPs.
#include <gtest/gtest.h>

#include <cmath>

#include "linalg/random.h"
#include "pdlp_harness.h"
#include "support/test_support.h"

namespace pdlptest {
namespace {

constexpr double kSolveTol = 1e-7;
constexpr double kObjectiveTol = 1e-4;
constexpr double kPointTol = 1e-4;

TEST(PdlpSolve, TwoByTwoLpReachesItsVertex) {
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), twoByTwoLp());
  ASSERT_TRUE(h.solve(kSolveTol, 1000));
  EXPECT_NEAR(h.errors().objective, -2.8, kObjectiveTol);
  EXPECT_NEAR(h.point[0], 1.6, kPointTol);
  EXPECT_NEAR(h.point[1], 1.2, kPointTol);
  EXPECT_NEAR(h.mult[0], 0.4, kPointTol);
  EXPECT_NEAR(h.mult[1], 0.2, kPointTol);
  EXPECT_TRUE(h.signsHeld);
}

// An LP built around a known optimal pair: x* with a quarter of the
// variables at their lower bound 0, a quarter at a finite upper bound and the
// rest inside; equality rows with free multipliers, active and inactive rows
// of either one-sided kind; c = z* - A^T y* with bound multipliers z* of the
// right signs, so that (x*, y*) satisfies the optimality conditions.
TestLp randomLpWithKnownPair(int32_t n, int32_t m, double *optimum) {
  int32_t seed = 20261219;
  auto uniform = [&] { return randomUniform(&seed); };
  std::vector<double> x(n), z(n, 0.0), y(m, 0.0);
  TestLp lp;
  for (int32_t j = 0; j < n; ++j) {
    x[j] = j % 4 == 0 ? 0.0 : 1.0 + uniform();
    z[j] = j % 4 == 0 ? 0.1 + uniform() : j % 4 == 1 ? -0.1 - uniform() : 0.0;
    lp.addVariable(0.0, j % 4 == 1 ? x[j] : j % 4 == 2 ? 5.0 : kInf, 0.0);
  }
  std::vector<std::vector<std::pair<int32_t, double>>> rows(m);
  for (int32_t j = 0; j < n; ++j) rows[j % m].push_back({j, 2.0 * uniform() - 1.0});
  for (int32_t i = 0; i < m; ++i) {
    for (int t = 0; t < 8; ++t) {
      const auto j = static_cast<int32_t>(uniform() * n);
      if (j % m != i) rows[i].push_back({j, 2.0 * uniform() - 1.0});
    }
  }
  for (int32_t i = 0; i < m; ++i) {
    double ax = 0.0;
    for (const auto &[j, a] : rows[i]) ax += a * x[j];
    const bool active = i % 2 == 0;
    if (i % 3 == 0) {
      y[i] = 2.0 * uniform() - 1.0;
      lp.addRow(ax, ax, rows[i]);
    } else if (i % 3 == 1) {
      y[i] = active ? 0.1 + uniform() : 0.0;
      lp.addRow(-kInf, active ? ax : ax + 1.0, rows[i]);
    } else {
      y[i] = active ? -0.1 - uniform() : 0.0;
      lp.addRow(active ? ax : ax - 1.0, kInf, rows[i]);
    }
  }
  lp.cost = z;
  for (size_t e = 0; e < lp.values.size(); ++e) lp.cost[lp.colIndex[e]] -= lp.values[e] * y[lp.rowIndex[e]];
  *optimum = 0.0;
  for (int32_t j = 0; j < n; ++j) *optimum += lp.cost[j] * x[j];
  return lp;
}

TEST(PdlpSolve, RandomLpFromAKnownPairReachesItsObjective) {
  double optimum = 0.0;
  const TestLp lp = randomLpWithKnownPair(200, 100, &optimum);
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), lp);
  ASSERT_TRUE(h.solve(kSolveTol, 100000));
  EXPECT_NEAR(h.errors().objective, optimum, kObjectiveTol * std::fabs(optimum));
  EXPECT_TRUE(h.signsHeld);
}

// Ranged rows take a slack in [0, u - l]; a free row takes no part.
struct RowCase {
  const char *name;
  TestLp lp;
  double optimum;
  std::vector<double> x;
};

std::vector<RowCase> rowCases() {
  std::vector<RowCase> cases;
  TestLp inside = twoByTwoLp();
  inside.addRow(-2.0, 2.0, {{0, 1.0}, {1, -1.0}});
  cases.push_back({"optimum inside the range", inside, -2.8, {1.6, 1.2}});
  TestLp upper;
  upper.addVariable(0.0, 2.0, -2.0);
  upper.addVariable(0.0, 2.0, -1.0);
  upper.addRow(1.0, 3.0, {{0, 1.0}, {1, 1.0}});
  cases.push_back({"upper side of the range binds", upper, -5.0, {2.0, 1.0}});
  TestLp lower;
  lower.addVariable(0.0, kInf, 2.0);
  lower.addVariable(0.0, kInf, 1.0);
  lower.addRow(1.0, 3.0, {{0, 1.0}, {1, 1.0}});
  cases.push_back({"lower side of the range binds", lower, 1.0, {0.0, 1.0}});
  TestLp freeRow = twoByTwoLp();
  freeRow.addRow(-kInf, kInf, {{0, 1e3}, {1, 5.0}});
  cases.push_back({"free row", freeRow, -2.8, {1.6, 1.2}});
  return cases;
}

TEST(PdlpSolve, RangedAndFreeRowsGiveTheSimplexOptimum) {
  for (const RowCase &c : rowCases()) {
    zvtest::ContextFixture zc;
    PdlpHarness h(zc.get(), c.lp);
    ASSERT_TRUE(h.solve(kSolveTol, 10000)) << c.name;
    EXPECT_NEAR(h.errors().objective, c.optimum, kObjectiveTol) << c.name;
    for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(h.point[j], c.x[j], kPointTol) << c.name << " x" << j;
    for (int32_t i = 0; i < c.lp.m; ++i) {
      if (c.lp.cLower[i] <= -kInf && c.lp.cUpper[i] >= kInf) {
        EXPECT_EQ(h.mult[i], 0.0) << c.name;
      }
    }
  }
}

class PdlpNetlib : public ::testing::TestWithParam<const char *> {};

TEST_P(PdlpNetlib, ReachesTheKnownOptimum) {
  const std::string name = GetParam();
  TestLp lp;
  double optimum = 0.0;
  ASSERT_TRUE(netlibLp(name, &lp));
  ASSERT_TRUE(netlibOptimum(name, &optimum));
  zvtest::ContextFixture zc;
  PdlpHarness h(zc.get(), lp);
  EXPECT_TRUE(h.solve(kSolveTol, 100000)) << name;
  EXPECT_NEAR(h.errors().objective, optimum, kObjectiveTol * std::fabs(optimum)) << name;
}

INSTANTIATE_TEST_SUITE_P(Small, PdlpNetlib, ::testing::Values("afiro", "sc50a", "sc105", "adlittle"));

}  // namespace
}  // namespace pdlptest
