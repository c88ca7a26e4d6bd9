// The exact knapsack solver against oracles: enumeration of all subsets on
// small rows, an integral dynamic program on rows of up to 2000 items.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cuts/knapsack_core.h"
#include "knapsack_test_support.h"
#include "linalg/random.h"
#include "support/test_support.h"

namespace {

using kstest::Correlation;
using kstest::Instance;

struct Outcome {
  int64_t result;
  int32_t coreSolves;
  int32_t heuristicRuns;
};

// Solves as the tree separator does (with and without a wanted solution;
// upperBound must bound the optimum) and with the solver's own bound; all
// must agree. A wanted solution must
// fit and attain the result.
Outcome solveAndCheck(ZV_context *zc, const Instance &inst, double upperBound = 1e10) {
  const auto n = static_cast<int32_t>(inst.profit.size());
  std::vector<KnapsackItem> items = kstest::itemsOf(inst);
  KnapsackSeam seam;
  const int64_t r = knapsackSolveExactWith(zc, items.data(), n, 1, 1, inst.capacity, -1.0, upperBound, seam);
  for (const KnapsackItem &item : items) EXPECT_TRUE(item.value == 0 || item.value == 1);
  EXPECT_LE(kstest::chosenWeight(items), inst.capacity * (1.0 + 1e-15));
  EXPECT_EQ(static_cast<int64_t>(kstest::chosenProfit(items) + 1e-9), r);

  std::vector<KnapsackItem> plain = kstest::itemsOf(inst);
  EXPECT_EQ(knapsackSolveExact(zc, plain.data(), n, 0, 1, inst.capacity, -1.0, upperBound), r);
  std::vector<KnapsackItem> ownBound = kstest::itemsOf(inst);
  EXPECT_EQ(knapsackSolveExact(zc, ownBound.data(), n, 1, 1, inst.capacity, -1.0, 0.0), r);
  return {r, seam.coreSolves, seam.heuristicRuns};
}

// Small rows: fractional data, or small integers with many ties, zero
// profits and zero weights; capacities from tight to everything-fits.
Instance smallInstance(int32_t seed, int32_t n, bool integral) {
  Instance inst;
  int32_t rng = seed;
  double total = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    const double p = integral ? std::floor(randomUniform(&rng) * 6.0) : 10.0 * randomUniform(&rng);
    const double w = integral ? std::floor(randomUniform(&rng) * 6.0) : 10.0 * randomUniform(&rng);
    inst.profit.push_back(p);
    inst.weight.push_back(w);
    total += w;
  }
  const double share = 0.1 + 1.0 * randomUniform(&rng);
  inst.capacity = integral ? std::floor(share * total) + 1.0 : share * total + 0.01;
  return inst;
}

TEST(KnapsackExactness, EqualsEnumerationOnSmallRows) {
  zvtest::ContextFixture zc;
  for (int32_t seed = 1; seed <= 74; ++seed) {
    const int32_t n = seed <= 72 ? 1 + seed % 16 : 20;
    for (const bool integral : {false, true}) {
      const Instance inst = smallInstance(seed, n, integral);
      SCOPED_TRACE("seed " + std::to_string(seed) + (integral ? " integral" : " fractional"));
      const Outcome got = solveAndCheck(zc.get(), inst);
      EXPECT_EQ(got.result, static_cast<int64_t>(kstest::bruteForceOptimum(inst)));
    }
  }
}

// Rows of the four classes up to 2000 items; the wide-range strongly
// correlated and subset-sum rows grow state sets that call in the
// improvement heuristic.
TEST(KnapsackExactness, EqualsDynamicProgramUpTo2000Items) {
  struct Row {
    Correlation kind;
    int32_t n, range;
  };
  std::vector<Row> rows;
  for (const Correlation kind : {Correlation::Uncorrelated, Correlation::Weak, Correlation::Strong,
                                 Correlation::SubsetSum}) {
    rows.push_back({kind, 60, 1000});
    rows.push_back({kind, 500, 1000});
    rows.push_back({kind, 2000, 100});
  }
  rows.push_back({Correlation::Strong, 100, 10000});
  rows.push_back({Correlation::Strong, 200, 10000});
  rows.push_back({Correlation::SubsetSum, 50, 10000});
  zvtest::ContextFixture zc;
  int32_t heuristicRuns = 0;
  for (const Row &row : rows) {
    const Instance inst = kstest::integralInstance(row.kind, row.n, row.range, 1000 + row.n);
    SCOPED_TRACE("class " + std::to_string(static_cast<int>(row.kind)) + " n " + std::to_string(row.n) +
                 " range " + std::to_string(row.range));
    const Outcome got = solveAndCheck(zc.get(), inst);
    EXPECT_EQ(got.result, kstest::dynamicProgramOptimum(inst));
    heuristicRuns += got.heuristicRuns;
  }
  EXPECT_GE(heuristicRuns, 3);
}

// The optimum needs a decision older than the ring of the last 64 items:
// the recursive backtracking recovers it, also with profits so large that
// "one below the missing profit" would be within the relative tolerance of it.
TEST(KnapsackExactness, BacktracksBeyondTheRing) {
  zvtest::ContextFixture zc;
  for (const int32_t log2Unit : {20, 30}) {
    SCOPED_TRACE("unit 2^" + std::to_string(log2Unit));
    const Instance inst = kstest::lateOptimumInstance(std::ldexp(1.0, log2Unit), 80, 77);
    const Outcome got = solveAndCheck(zc.get(), inst, 0.0);
    EXPECT_EQ(got.result, kstest::dynamicProgramOptimum(inst));
    EXPECT_GT(got.coreSolves, 1);
  }
}

}  // namespace
