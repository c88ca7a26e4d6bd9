// The exact knapsack solver's conventions on small rows: the entry's
// preprocessing and trivial cases, bad input and the final weight check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cuts/knapsack_core.h"
#include "knapsack_test_support.h"
#include "support/test_support.h"

namespace {

// A NaN compares false with everything, so a test such as capacity <= 0 alone would let it
// through; the table therefore feeds it in as capacity, profit, weight and bound.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One solve and its expected outcome. The default bounds constrain nothing here, since every
// accepted row has an optimum above -1 and far below 1e10; only the cases about bounds set their
// own.
struct Case {
  std::string name;
  std::vector<double> profit, weight;
  double capacity;
  int64_t result;
  // A result of -1 does not imply untouched values: in the two tolerance cases at the end of the
  // table the items already read 1 although the result is rejected.
  std::vector<int32_t> values;  // by key; -1: untouched
  int32_t coreSolves;
  double lowerBound = -1.0;
  double upperBound = 1e10;
};

TEST(KnapsackCases, Table) {
  const double nearly4 = 4.0 + 1e-11;  // 6 + nearly4 exceeds 10 within the search tolerance only
  // In the core solve rows the item of profit 6 weighs 4 and leaves room for 2, too little for
  // either item of weight 3, while 5 + 4 weigh exactly 6 and give 9. With fractional data the best
  // set earns 0.5 + 0.45 = 0.95, which the integer result reports as 0, so only the values show
  // the choice.
  const std::vector<Case> cases = {
      {"capacity 0", {5, 4}, {2, 3}, 0.0, -1, {-1, -1}, 0},
      {"negative capacity", {5, 4}, {2, 3}, -3.0, -1, {-1, -1}, 0},
      {"capacity not a number", {5, 4}, {2, 3}, kNaN, -1, {-1, -1}, 0},
      {"everything fits", {5, 4}, {2, 3}, 10.0, 9, {1, 1}, 0},
      {"too heavy item", {3, 5, 4}, {12, 2, 3}, 10.0, 9, {0, 1, 1}, 0},
      {"zero weight does not count", {7, 5, 4}, {0, 2, 3}, 10.0, 9, {1, 1, 1}, 0},
      {"zero profit", {0, 5}, {1, 2}, 10.0, 5, {0, 1}, 0},
      {"nothing left", {0, 3}, {1, 12}, 10.0, 0, {0, 0}, 0},
      {"no items", {}, {}, 10.0, 0, {}, 0},
      {"core solve", {6, 5, 4}, {4, 3, 3}, 6.0, 9, {0, 1, 1}, 1},
      {"core solve, own bound", {6, 5, 4}, {4, 3, 3}, 6.0, 9, {0, 1, 1}, 1, -1.0, 0.0},
      {"equal bounds end at once", {6, 5, 4}, {4, 3, 3}, 6.0, 3, {-1, -1, -1}, 0, 3.0, 3.0},
      {"core solve with zero weight", {7, 6, 5, 4}, {0, 4, 3, 3}, 6.0, 9, {1, 0, 1, 1}, 1},
      {"fractional data", {0.6, 0.5, 0.45}, {0.4, 0.3, 0.3}, 0.6, 0, {0, 1, 1}, 1},
      {"negative profit", {5, -1}, {2, 3}, 10.0, -1, {-1, -1}, 0},
      {"negative weight", {5, 1}, {2, -3}, 10.0, -1, {-1, -1}, 0},
      {"profit not a number", {kNaN, 1}, {2, 3}, 10.0, -1, {-1, -1}, 0},
      {"weight not a number", {1, 1}, {2, kNaN}, 10.0, -1, {-1, -1}, 0},
      {"infinite profit", {kInf, 1}, {2, 3}, 10.0, -1, {-1, -1}, 0},
      {"infinite weight", {5, 1}, {kInf, 3}, 10.0, 1, {0, 1}, 0},
      {"bound not a number", {6, 5, 4}, {4, 3, 3}, 6.0, -1, {-1, -1, -1}, 0, -1.0, kNaN},
      {"infinite capacity", {5, 4}, {2, 3}, kInf, 9, {1, 1}, 0},
      {"fits within the tolerance only", {5, 5}, {5, 5 + 1e-11}, 10.0, -1, {1, 1}, 0},
      {"core picks an overweight set", {6, 4.5, 1}, {6, nearly4, 3}, 10.0, -1, {1, 1, 1}, 1},
  };
  zvtest::ContextFixture zc;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KnapsackItem> items = kstest::itemsOf({c.profit, c.weight, c.capacity});
    // A new seam for each case keeps the core solves of earlier cases out of the count.
    KnapsackSeam seam;
    const int64_t r = knapsackSolveExactWith(zc.get(), items.data(), static_cast<int32_t>(items.size()), 1, 1,
                                             c.capacity, c.lowerBound, c.upperBound, seam);
    EXPECT_EQ(r, c.result);
    // The solver may reorder the items, so the values are compared by key and not by position.
    EXPECT_EQ(kstest::valuesByKey(items), c.values);
    EXPECT_EQ(seam.coreSolves, c.coreSolves);
  }
}

// Every item keeps its data and its key wherever the solver puts it.
TEST(KnapsackCases, ItemsTravelWithTheirKeys) {
  zvtest::ContextFixture zc;
  const kstest::Instance inst = kstest::integralInstance(kstest::Correlation::Weak, 300, 100, 4711);
  std::vector<KnapsackItem> items = kstest::itemsOf(inst);
  // A positive result rules out the -1 of rejected input, for which the checks below would prove
  // little.
  ASSERT_GT(knapsackSolveExact(zc.get(), items.data(), 300, 1, 1, inst.capacity, -1.0, 1e10), 0);
  std::vector<int32_t> seen(300, 0);
  for (const KnapsackItem &item : items) {
    const auto k = static_cast<size_t>(item.varIndex);
    // at() throws on a key outside 0 to 299; a negative key becomes a huge index by the cast and
    // is caught too.
    ++seen.at(k);
    EXPECT_EQ(item.profit, inst.profit[k]);
    EXPECT_EQ(item.weight, inst.weight[k]);
  }
  // Exactly one visit per key means that no item was lost or duplicated.
  EXPECT_EQ(seen, std::vector<int32_t>(300, 1));
}

// Without a wanted solution the values of the searched items are the
// caller's: values left from an earlier solve do not spoil the result.
TEST(KnapsackCases, StaleValuesWithoutSolution) {
  zvtest::ContextFixture zc;
  std::vector<KnapsackItem> items = kstest::itemsOf({{6, 5, 4}, {4, 3, 3}, 6.0});
  for (KnapsackItem &item : items) item.value = 1;
  EXPECT_EQ(knapsackSolveExact(zc.get(), items.data(), 3, 0, 1, 6.0, -1.0, 1e10), 9);
  // The best set is the items of profit 5 and 4, so a solve that wrote its solution would leave 0,
  // 1, 1 here.
  EXPECT_EQ(kstest::valuesByKey(items), (std::vector<int32_t>{1, 1, 1}));
}

}  // namespace
