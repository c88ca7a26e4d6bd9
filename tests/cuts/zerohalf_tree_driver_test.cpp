// The zero-half tree driver: the skip protocol, the integer system it makes
// of a node's row set (row kinds, rounding, 32-bit data, the window of
// appended rows, bounds), and what a call leaves in the pool and the
// family record.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "cuts/skip_period.h"
#include "cuts/zerohalf_drivers.h"
#include "cuts/zerohalf_system.h"
#include "support/test_support.h"
#include "zerohalf_driver_support.h"
#include "zorvan.h"

namespace {

using kctest::Row;

constexpr int B = ZVL_VARTYPE_BINARY;
constexpr int I = ZVL_VARTYPE_INTEGER;
constexpr int C = ZVL_VARTYPE_CONTINUOUS;
constexpr int32_t kFamily = 3;  // zero-half cuts
// The period expected after a call that adds no cut.
constexpr int32_t kIdlePeriod = 32;

// The triangle x0 + x1 <= 1, x1 + x2 <= 1, x0 + x2 <= 1 on binaries at 0.5:
// its one zero-half cut is x0 + x1 + x2 <= 1.
cuttest::CutModel triangle() {
  return kctest::binaries(3, {{{0, 1}, {1, 1}, -DBL_MAX, 1}, {{1, 2}, {1, 1}, -DBL_MAX, 1},
                              {{0, 2}, {1, 1}, -DBL_MAX, 1}});
}
const std::vector<double> kHalf{0.5, 0.5, 0.5};
// The three rows add up to 2x0 + 2x1 + 2x2 <= 3; halving and rounding 1.5 down gives the right
// side 1. At kHalf the left side is 1.5, so the cut is violated by 0.5.
const Row kTriangleCut{{0, 1, 2}, {1, 1, 1}, -DBL_MAX, 1, kFamily};

TEST(ZeroHalfTree, CutOfTheNodeRowsAndTheSkipPeriodItLeaves) {
  zhtest::TreeNode node(triangle(), kHalf);
  cuttest::RowSetHolder rows;
  node.buildModelRows(&rows.set);
  // The computed period expected below depends on this setting; a positive factor such as 3 fixes
  // the period instead.
  ASSERT_EQ(node.ctx->options.mip_skipfactor, -1);
  EXPECT_EQ(node.separate(&rows.set), std::vector<Row>{kTriangleCut});
  // This must be a copy: stats() refers to the live record, which the second call changes.
  const CUTSfamilyStats stats = node.stats();
  EXPECT_EQ(stats.calls, 1);
  EXPECT_EQ(stats.cutsAdded, 1);
  // Recomputed from the pool as the call left it, so this must come before anything else alters
  // the pool or the point.
  EXPECT_EQ(stats.skipPeriod, CUTScomputeSkipPeriod(node.ctx.get(), node.pool->get(), node.x.data()));
  EXPECT_LT(stats.skipPeriod, kIdlePeriod);
  // With the separation switched off the call adds nothing.
  EXPECT_EQ(CUTSaddZeroHalfTree(node.ctx.get(), node.sub->get(), node.x.data(), nullptr, nullptr, node.pool->get(),
                                1, &rows.set, 1),
            0);
  // The one cut is that of the first call; only the period moves to the idle value.
  EXPECT_EQ(poolGetNumCuts(node.pool->get()), 1);
  EXPECT_EQ(node.stats().skipPeriod, kIdlePeriod);
}

// The counter lets three calls pass and the next one run, so of eight calls the 4th and the 8th
// run. A forced call runs whatever the counter says and sets it back to 0.
TEST(ZeroHalfTree, SkipPeriodThreeRunsOneCallInFourAndForceEveryCall) {
  zhtest::TreeNode node(triangle(), kHalf);
  cuttest::RowSetHolder rows;
  node.buildModelRows(&rows.set);
  node.ctx->options.mip_skipfactor = 3;
  CUTSresetFamilyStats(node.ctx.get(), &node.stats());
  std::vector<int> ran;
  for (int call = 1; call <= 8; ++call) {
    // Whether a call ran is read from the run count, so that a skipped call is told apart from a
    // run without cuts.
    const int before = node.stats().calls;
    const size_t cuts = node.separate(&rows.set, 0).size();
    const bool run = node.stats().calls > before;
    EXPECT_EQ(cuts, run ? 1u : 0u);
    if (run) ran.push_back(call);
  }
  EXPECT_EQ(ran, (std::vector<int>{4, 8}));
  EXPECT_EQ(node.stats().skipPeriod, 3);  // a fixed period stays
  // The first call after the run at 8 is skipped and leaves the counter at 1, so the forced calls
  // start in the middle of a period.
  node.separate(&rows.set, 0);
  EXPECT_EQ(node.stats().skipCounter, 1);
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(node.separate(&rows.set, 1).size(), 1u);
    EXPECT_EQ(node.stats().skipCounter, 0);
  }
  // Two periodic runs and three forced ones; the skipped calls do not count.
  EXPECT_EQ(node.stats().calls, 5);
}

// Three ways to end without a cut. They share the idle period but differ in the run count: an
// empty row set counts no run, while a set whose only row is rejected counts one.
TEST(ZeroHalfTree, CallsThatFindNothingSetTheIdlePeriod) {
  zhtest::TreeNode node(triangle(), kHalf);
  {
    SCOPED_TRACE("an empty row set: no run is counted");
    cuttest::RowSetHolder empty;
    EXPECT_TRUE(node.separate(&empty.set).empty());
    EXPECT_EQ(node.stats().calls, 0);
    EXPECT_EQ(node.stats().skipPeriod, kIdlePeriod);
  }
  // Reset between the blocks, so that the figures checked next come from that block's own call.
  CUTSresetFamilyStats(node.ctx.get(), &node.stats());
  {
    SCOPED_TRACE("only a row the point violates");
    cuttest::RowSetHolder rows;
    // x0 + x1 is 1 at the point, above the side 0.5, so the row is left out.
    zhtest::fillRowSet(node.sub->get(), &rows.set, {{{0, 1}, {1, 1}, -DBL_MAX, 0.5, 0}});
    EXPECT_TRUE(node.separate(&rows.set).empty());
    EXPECT_EQ(node.stats().calls, 1);
    EXPECT_EQ(node.stats().skipPeriod, kIdlePeriod);
  }
  CUTSresetFamilyStats(node.ctx.get(), &node.stats());
  {
    SCOPED_TRACE("rows without a violated cut at the point");
    // At the origin the rows hold with slack and the triangle cut reads 0 <= 1, so nothing is
    // violated.
    node.x = {0, 0, 0};
    cuttest::RowSetHolder rows;
    node.buildModelRows(&rows.set);
    EXPECT_TRUE(node.separate(&rows.set).empty());
    EXPECT_EQ(node.stats().skipPeriod, kIdlePeriod);
  }
}

// Columns: x0, x1 binary; x2 integer in [-5, 5]; x3 continuous; x4 integer
// without bounds; x5 integer in [-2.5, 2e9].
cuttest::CutModel columnsModel() {
  return {{0, 0, -5, 0, -1e20, -2.5}, {1, 1, 5, 1, 1e20, 2e9}, {B, B, I, C, I, I}, {}};
}
const std::vector<double> kPoint{0.5, 0.5, 0.0, 0.5, 0.0, 0.5};

// Each case puts a single row in the set, so the system has one row or none and the result belongs
// to that row alone.
TEST(ZeroHalfTree, IntegerSystemOfTheRowSet) {
  struct Case {
    const char *name;
    Row row;
    char sense;  // 0: left out
    int32_t rhs;
    std::vector<int32_t> coefs;
  };
  const double inf = 1e20;
  // Sides are rounded outwards, which only relaxes the row: an upper 3.5 becomes 4 and a lower
  // -3.5 becomes -4. In the two cases with a side beyond 32 bits the activity at the point is -3e9
  // or 3e9, which meets the side of -2.5e9 or 2.5e9, so the rows are not left out for being
  // violated.
  const std::vector<Case> cases = {
      {"2x0 + 2x1 <= 3.5 enters as <= 4", {{0, 1}, {2, 2}, -inf, 3.5, 0}, 'L', 4, {2, 2}},
      {"2.9999999999999996 enters as 3", {{0, 2}, {2.9999999999999996, 1}, -inf, 3, 0}, 'L', 3, {3, 1}},
      {"2.0000000000000004 enters as 2", {{0, 2}, {2.0000000000000004, 1}, -inf, 3, 0}, 'L', 3, {2, 1}},
      {"a lower side at -1e9 is none", {{0, 1}, {1, 1}, -1e9, 2, 0}, 'L', 2, {1, 1}},
      {"a lower-only row, rounded down", {{0, 1}, {1, 1}, 0.5, inf, 0}, 'G', 0, {1, 1}},
      {"an upper side at 1e9 is none", {{0, 1}, {1, 1}, -3.5, 1e9, 0}, 'G', -4, {1, 1}},
      {"an integral equality", {{0, 1}, {1, 1}, 1, 1, 0}, 'E', 1, {1, 1}},
      {"an equality at a fraction is ranged", {{0, 1}, {2, 2}, 0.5, 0.5, 0}, 0, 0, {}},
      {"a ranged row", {{0, 1}, {1, 1}, 0, 2, 0}, 0, 0, {}},
      {"a free row", {{0, 1}, {1, 1}, -inf, inf, 0}, 0, 0, {}},
      {"an empty row", {{}, {}, -inf, 1, 0}, 0, 0, {}},
      {"a fractional coefficient", {{0, 1}, {2.5, 1}, -inf, 3, 0}, 0, 0, {}},
      {"a continuous column", {{0, 3}, {1, 1}, -inf, 3, 0}, 0, 0, {}},
      {"a coefficient beyond 32 bits", {{0, 1}, {3e9, 1}, -inf, 3e9, 0}, 0, 0, {}},
      {"an upper side beyond 32 bits", {{0, 1, 5}, {-2e9, -2e9, -2e9}, -inf, -2.5e9, 0}, 0, 0, {}},
      {"a lower side beyond 32 bits", {{0, 1, 5}, {2e9, 2e9, 2e9}, 2.5e9, inf, 0}, 0, 0, {}},
      {"a column unbounded both ways", {{0, 4}, {1, 1}, -inf, 3, 0}, 0, 0, {}},
      {"a column bounded on one side", {{0, 5}, {1, 1}, -inf, 3, 0}, 'L', 3, {1, 1}},
      {"a row the point violates", {{0, 1}, {1, 1}, -inf, 0.5, 0}, 0, 0, {}},
  };
  zhtest::TreeNode node(columnsModel(), kPoint);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cuttest::RowSetHolder rows;
    zhtest::fillRowSet(node.sub->get(), &rows.set, {c.row});
    ZEROHALFtreeSystem system;
    CUTSzeroHalfTreeSystem(node.ctx.get(), node.sub->get(), rows.set, node.x.data(), &system);
    // Fatal on purpose: the checks below read entry 0, which must exist.
    ASSERT_EQ(system.rows, c.sense != 0 ? 1 : 0);
    if (c.sense == 0) continue;
    EXPECT_EQ(system.sense[0], c.sense);
    EXPECT_EQ(system.rhs[0], c.rhs);
    // The only row starts at position 0, so its length is enough to slice the arrays.
    EXPECT_EQ(std::vector<int32_t>(system.coef.data(), system.coef.data() + system.rowLength[0]), c.coefs);
    EXPECT_EQ(std::vector<int32_t>(system.colIndex.data(), system.colIndex.data() + system.rowLength[0]), c.row.cols);
  }
  // Bounds: integral outwards, +-1000000000 beyond 1e9.
  cuttest::RowSetHolder rows;
  // The row uses two columns, yet the bounds of the six columns are filled in, the continuous one
  // included. -2.5 goes down to -3, and the upper bound 2e9 counts as infinite.
  zhtest::fillRowSet(node.sub->get(), &rows.set, {{{0, 1}, {1, 1}, -inf, 1, 0}});
  ZEROHALFtreeSystem system;
  CUTSzeroHalfTreeSystem(node.ctx.get(), node.sub->get(), rows.set, node.x.data(), &system);
  ASSERT_EQ(system.columns, 6);
  EXPECT_EQ(std::vector<int32_t>(system.lower.data(), system.lower.data() + 6),
            (std::vector<int32_t>{0, 0, -5, 0, -kZhInfiniteBound, -3}));
  EXPECT_EQ(std::vector<int32_t>(system.upper.data(), system.upper.data() + 6),
            (std::vector<int32_t>{1, 1, 5, 1, kZhInfiniteBound, kZhInfiniteBound}));
}

// Two model rows and 2500 appended ones: the model rows and the last 2000
// appended rows take part, and the cut comes from them.
TEST(ZeroHalfTree, OnlyTheLastTwoThousandAppendedRowsTakePart) {
  // Without x0 + x2 <= 1 the model rows alone do not give the triangle cut; the appended copies
  // supply the missing row.
  cuttest::CutModel model = triangle();
  model.rows.pop_back();
  zhtest::TreeNode node(model, kHalf);
  // The set indices expected below rest on this: rows 0 and 1 are model rows and the appended ones
  // start at 2.
  ASSERT_EQ(node.ctx->app_m, 2);
  for (const int32_t appended : {2000, 2500}) {
    SCOPED_TRACE(appended);
    std::vector<Row> set{{{0, 1}, {1, 1}, -DBL_MAX, 1, 0}, {{1, 2}, {1, 1}, -DBL_MAX, 1, 0}};
    for (int32_t k = 0; k < appended; ++k) set.push_back({{0, 2}, {1, 1}, -DBL_MAX, 1, 0});
    // With up = 2 the three rows add up to the even side 4, and halving gains nothing. For 2000
    // appended rows this one is in the window and appears as rhs[2] = 2; for 2500 it is outside.
    set[2].up = 2;  // the oldest appended row, left out of 2500: no cut from it
    cuttest::RowSetHolder rows;
    zhtest::fillRowSet(node.sub->get(), &rows.set, set);
    ZEROHALFtreeSystem system;
    CUTSzeroHalfTreeSystem(node.ctx.get(), node.sub->get(), rows.set, node.x.data(), &system);
    ASSERT_EQ(system.rows, 2 + 2000);
    EXPECT_EQ(system.setRow[1], 1);
    // For 2500 appended rows the window starts at set row 2 + 500 = 502 and ends at 2501; for 2000
    // it runs from 2 to 2001.
    EXPECT_EQ(system.setRow[2], 2 + appended - 2000);
    EXPECT_EQ(system.setRow[system.rows - 1], 2 + appended - 1);
    EXPECT_EQ(system.rhs[2], appended == 2000 ? 2 : 1);
    // The many equal rows still lead to a single cut.
    EXPECT_EQ(node.separate(&rows.set), std::vector<Row>{kTriangleCut});
  }
}

}  // namespace
