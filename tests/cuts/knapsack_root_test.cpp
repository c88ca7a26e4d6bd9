// The root knapsack separator: which constraints become knapsacks and how
// (items, complementing, the capacity and its side), the fixings of too
// heavy items, the extended and dependent set covers, its diagnostic lines
// and messages, the unsatisfiable row and the time limit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cuts/knapsack_row.h"
#include "knapsack_cover_support.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using kctest::binaries;
using kctest::Row;

constexpr int B = ZVL_VARTYPE_BINARY, C = ZVL_VARTYPE_CONTINUOUS;
constexpr double kEps = DBL_EPSILON;  // 2^-52
constexpr int32_t kFamily = 2;        // knapsack covers

// Three binaries and a continuous y in [yLo, yUp] beside one row.
cuttest::CutModel withContinuous(double yLo, double yUp, cuttest::ModelRow row) {
  // y is column 3, so a row that is to contain it lists index 3 after the binaries.
  return {{0, 0, 0, yLo}, {1, 1, 1, yUp}, {B, B, B, C}, {std::move(row)}};
}

Row cover(std::vector<int32_t> cols, std::vector<double> coefs, double up) {
  return Row{std::move(cols), std::move(coefs), -DBL_MAX, up, kFamily};
}
// A fixing is stored as a row with a single entry and equal sides, not as a changed variable
// bound.
Row fixing(int32_t col, double value) { return Row{{col}, {1.0}, value, value, kFamily}; }

const char *kHeader = "CUTSaddKnapsack is considering %d candidate constraints.\n";
const char *kNoUseful = "  -- No useful knapsack cuts exist.\n";
const std::string kExtended3 = "  -- Added an extended dependent set cover inequality. NumNnz = 3\n";
const std::string kNoneDependent = "  -- Added another 0 dependent set covers. NumNnz = 0\n";

std::string header(int count) {
  // The text has 55 characters besides the number and a 32-bit int prints in at most 11, so 80 is
  // enough.
  char line[80];
  std::snprintf(line, sizeof line, kHeader, count);
  return line;
}

TEST(KnapsackRoot, RowsOfThePartCases) {
  // Even the two lightest items weigh 3 + 4 = 7 > 6, so at most one of the three can be 1. The
  // cases that reduce to this knapsack expect the same cover.
  const cuttest::ModelRow row345{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6};
  // The cover of 3 x0 + 5 x1 + 4 x2 <= 6 (items in ascending weight).
  const Row cover345 = cover({0, 2, 1}, {1, 1, 1}, 1);
  struct Case {
    const char *name;
    cuttest::CutModel model;
    int32_t candidates;
    // Compared in order and exactly, including the order of the columns, which follows ascending
    // weight.
    std::vector<Row> rows;
    std::string debug;  // the whole debug text after its header line
  };
  // Complementing x2 in 3 x0 + 4 x1 - 5 x2 <= 1 adds 5 to the right side and gives weights 3, 4, 5
  // with capacity 6; the cover x0 + x1 + (1 - x2) <= 1 is stored as x0 + x1 - x2 <= 0. A
  // continuous y >= 0 counts with its smallest value 0, so the capacity stays 6, while a y without
  // lower bound could make room for any choice. A weight of 7 against capacity 6 fixes its item,
  // and the remaining 2 + 3 = 5 fit together, which leaves no cover.
  const std::vector<Case> cases = {
      {"extended cover alone", binaries(3, {row345}), 1, {cover345}, kExtended3 + kNoneDependent},
      {"complemented item", binaries(3, {{{0, 1, 2}, {3, 4, -5}, -DBL_MAX, 1}}), 1,
       {cover({0, 1, 2}, {1, 1, -1}, 0)}, kExtended3 + kNoneDependent},
      {"implied by the row", binaries(3, {{{0, 1, 2}, {2, 2, 2}, -DBL_MAX, 4}}), 1, {}, kNoUseful},
      {"heavy plain item fixed at 0", binaries(3, {{{0, 1, 2}, {7, 2, 3}, -DBL_MAX, 6}}), 1, {fixing(0, 0)},
       kNoUseful},
      {"heavy complemented item fixed at 1", binaries(3, {{{0, 1, 2}, {-7, 2, 3}, -DBL_MAX, -1}}), 1,
       {fixing(0, 1)}, kNoUseful},
      {"all items fit", binaries(2, {{{0, 1}, {1, 1}, -DBL_MAX, 5}}), 1, {}, kNoUseful},
      {"free continuous entry", withContinuous(-DBL_MAX, DBL_MAX, {{0, 1, 2, 3}, {3, 5, 4, 1}, -DBL_MAX, 6}), 0,
       {}, ""},
      {"continuous bounded below keeps the upper side",
       withContinuous(0, DBL_MAX, {{0, 1, 2, 3}, {3, 5, 4, 1}, -DBL_MAX, 6}), 1, {cover345},
       kExtended3 + kNoneDependent},
      {"continuous bounded above loses it", withContinuous(-DBL_MAX, 0, {{0, 1, 2, 3}, {3, 5, 4, 1}, -DBL_MAX, 6}),
       1, {}, "  -- Candidate is not a knapsack constraint.\n"},
      {"equality row", binaries(3, {{{0, 1, 2}, {3, 5, 4}, 6, 6}}), 1, {cover345}, kExtended3 + kNoneDependent},
      {"constant term", binaries(3, {{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 8, 2}}), 1, {cover345},
       kExtended3 + kNoneDependent},
      {"one item", binaries(2, {{{0}, {1}, -DBL_MAX, 0.5}}), 1, {}, "  -- Candidate ignored, too short.\n"},
      {"capacity 0", binaries(2, {{{0, 1}, {1, 1}, -DBL_MAX, 0}}), 1, {}, ""},
      // Weights 1..6, capacity 10: at most 4 of all; no 3 of items 2..5 fit
      // (the row for items 1..5 is implied by it), and no 2 of items 4, 5.
      {"dependent set covers", binaries(6, {{{0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}, -DBL_MAX, 10}}), 1,
       {cover({0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, 4), cover({2, 3, 4, 5}, {1, 1, 1, 1}, 2),
        cover({4, 5}, {1, 1}, 1)},
       "  -- Added an extended dependent set cover inequality. NumNnz = 6\n"
       "  -- Added another 2 dependent set covers. NumNnz = 6\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture ctx;
    // At the zero point none of the expected covers is violated, yet they are stored: the root
    // separator does not wait for a point to cut off.
    kctest::prepareModel(ctx.get(), c.model, std::vector<double>(c.model.types.size(), 0.0));
    const kctest::RootRun run = kctest::runRoot(ctx.get());
    EXPECT_EQ(run.candidates, c.candidates);
    EXPECT_EQ(run.stored, c.rows);
    // The reported count and the family statistics must both agree with what is really in the
    // store.
    EXPECT_EQ(run.rows, static_cast<int32_t>(c.rows.size()));
    EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_KNAPSACK].cutsAtRoot, static_cast<int32_t>(c.rows.size()));
    // The whole text is compared, so an added, missing or reordered debug line fails the case.
    EXPECT_EQ(run.debug, header(c.candidates) + c.debug);
    EXPECT_EQ(run.log, "");
  }
}

TEST(KnapsackRoot, UnsatisfiableRowEndsTheSeparator) {
  // x0 + x1 <= -1 cannot hold; the cover of the row after it is not made.
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(),
                       binaries(3, {{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6}, {{0, 1}, {1, 1}, -DBL_MAX, -1},
                                    {{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6}}),
                       {0, 0, 0});
  const kctest::RootRun run = kctest::runRoot(ctx.get());
  // The candidates are counted before the rows are worked through, so the third is included
  // although the separator stops at the second.
  EXPECT_EQ(run.candidates, 3);
  // The third row equals the first and would give a second cover if the separator went on.
  ASSERT_EQ(run.stored.size(), 1u);  // the first row's cover stays
  EXPECT_EQ(run.rows, 1);
  // The constraint number counts from 0, so 1 names the second row.
  EXPECT_EQ(run.log,
            "WARNING -- constraint 1 may be unsatisfiable, continuing.\n"
            "  Knapsack cut analysis detected infeasibility.\n");
}

TEST(KnapsackRoot, TimeLimitStopsBeforeAnyRow) {
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(), binaries(3, {{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6}}), {0, 0, 0});
  // With a limit of 0 the time is up as soon as the timer runs. The same row yields a cover in the
  // table above, so the empty result here comes from the limit alone.
  ctx->options.mip_maxtime_real = 0.0;
  const kctest::RootRun run = kctest::runRoot(ctx.get());
  EXPECT_EQ(run.candidates, 0);
  EXPECT_TRUE(run.stored.empty());
  EXPECT_EQ(run.debug, "");
}

TEST(KnapsackRoot, NoConstraintsNoWork) {
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(), binaries(2, {}), {0, 0});
  const kctest::RootRun run = kctest::runRoot(ctx.get());
  EXPECT_EQ(run.candidates, 0);
  // Without constraints not even the header is written, unlike a model whose only row is no
  // candidate, which reports 0 candidates.
  EXPECT_EQ(run.debug, "");
}

// The knapsack of a row: items by ascending weight, complemented flags and
// the capacity with its rounding allowance.
TEST(KnapsackRow, ItemsAndCapacity) {
  // One row with its variable bounds and the knapsack expected from it. The capacity is enlarged
  // by the factor 1 + k * kEps, where k counts the items that remain, not the entries of the row.
  struct Case {
    const char *name;
    std::vector<double> coefs, xLo, xUp;
    double lo, up;
    // 1 when the row was turned into a knapsack, 0 when it has no finite side or a bad
    // coefficient. An unsatisfiable row also gives 1, with no items and a negative capacity, so a
    // caller has to look at the capacity as well.
    int result;
    std::vector<int32_t> vars;
    std::vector<double> weights;
    std::vector<int32_t> flags;
    double capacity;
  };
  const double inf = DBL_MAX;
  // For the lower side, x0 + x1 + x2 >= 2 means that at most 3 - 2 = 1 of the complemented
  // variables is 1, hence three set flags and capacity 1. For the variable fixed at one, its
  // weight 2 leaves the capacity, 6 - 2 = 4, and two items remain.
  const std::vector<Case> cases = {
      {"upper side", {3, 5, 4}, {0, 0, 0}, {1, 1, 1}, -inf, 6, 1, {0, 2, 1}, {3, 4, 5}, {0, 0, 0}, 6 * (1 + 3 * kEps)},
      {"complemented", {3, 4, -5}, {0, 0, 0}, {1, 1, 1}, -inf, 1, 1, {0, 1, 2}, {3, 4, 5}, {0, 0, 1},
       6 * (1 + 3 * kEps)},
      {"lower side", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 2, inf, 1, {0, 1, 2}, {1, 1, 1}, {1, 1, 1}, 1 * (1 + 3 * kEps)},
      {"fixed at one moves to the sides", {3, 2, 4}, {0, 1, 0}, {1, 1, 1}, -inf, 6, 1, {0, 2}, {3, 4}, {0, 0},
       4 * (1 + 2 * kEps)},
      {"fixed at zero leaves", {3, 2, 4}, {0, 0, 0}, {1, 0, 1}, -inf, 6, 1, {0, 2}, {3, 4}, {0, 0},
       6 * (1 + 2 * kEps)},
      {"zero weight leaves", {3, 0, 4}, {0, 0, 0}, {1, 1, 1}, -inf, 6, 1, {0, 2}, {3, 4}, {0, 0},
       6 * (1 + 2 * kEps)},
      {"unsatisfiable", {1, 1}, {0, 0}, {1, 1}, -inf, -1, 1, {}, {}, {}, -1},
      {"no side", {1, 1}, {0, 0}, {1, 1}, -inf, inf, 0, {}, {}, {}, 0},
      {"coefficient not finite", {1, NAN}, {0, 0}, {1, 1}, -inf, 1, 0, {}, {}, {}, 0},
  };
  zvtest::ContextFixture ctx;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t nnz = static_cast<int32_t>(c.coefs.size());
    // A row yields at most one item per entry, so nnz elements suffice for every output; the
    // contents of the work arrays are not checked.
    std::vector<int32_t> vars(nnz), types(nnz, B), itemVars(nnz), flags(nnz), status(nnz), flagWork(nnz);
    std::vector<double> weights(nnz), weightWork(nnz);
    for (int32_t e = 0; e < nnz; ++e) vars[e] = e;
    double capacity = 0.0;
    // Starts at a value no case expects, so the 0 of a rejected row shows that the count was
    // written.
    int32_t k = -1;
    // The sides of the row stand between the lower and the upper variable bounds in the argument
    // list. All are doubles or pointers to them, so take care with the order.
    EXPECT_EQ(CUTSbuildKnapsackRow(ctx.get(), nnz, vars.data(), c.coefs.data(), types.data(), c.xLo.data(), c.lo,
                                   c.up, c.xUp.data(), &capacity, &k, itemVars.data(), weights.data(), flags.data(),
                                   status.data(), weightWork.data(), flagWork.data()),
              c.result);
    // Has to stop the test on a mismatch, because k is used below to delimit the ranges that are
    // read.
    ASSERT_EQ(k, static_cast<int32_t>(c.vars.size()));
    EXPECT_EQ(std::vector<int32_t>(itemVars.begin(), itemVars.begin() + k), c.vars);
    EXPECT_EQ(std::vector<double>(weights.begin(), weights.begin() + k), c.weights);
    EXPECT_EQ(std::vector<int32_t>(flags.begin(), flags.begin() + k), c.flags);
    // Compared without tolerance: an allowance that differs by a few units in the last place is
    // just what this must notice.
    EXPECT_EQ(capacity, c.capacity);
  }
}

}  // namespace
