// The separation row set: which model rows enter and how (nearest first,
// mip_maxsepcons, ranged rows with their negated copies, lower-only rows
// negated, sides net of the constraints' constants), the pool's cuts behind
// them, the time limit, and the node context as the source of its memory.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "context/call_checks.h"
#include "context/fatal_error.h"
#include "cut_test_model.h"
#include "cuts/row_set.h"
#include "linalg/timers.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using cuttest::kInf;
using cuttest::rowCoefs;
using cuttest::rowCols;
using cuttest::RowSetHolder;

constexpr int Z = ZVL_VARTYPE_INTEGER;

// Five rows at distances 0, 0.5, 2, 3.5 and 10.5 from x = (1, 0, 0.5):
// ranged, ranged, upper only, upper only, lower only.
const cuttest::CutModel kFiveRows{{0, 0, 0},
                                  {5, 5, 5},
                                  {Z, Z, Z},
                                  {{{0, 1}, {1, 1}, 1, 4},
                                   {{1, 2}, {1, 1}, 0, 6},
                                   {{0}, {1}, -DBL_MAX, 3},
                                   {{2}, {1}, -DBL_MAX, 4},
                                   {{0, 2}, {1, -1}, -10, DBL_MAX}}};
const std::vector<double> kPoint{1.0, 0.0, 0.5};

struct RowSetCase : testing::Test {
  void SetUp() override {
    cuttest::buildCutModel(ctx.get(), kFiveRows);
    cuttest::setPointValues(ctx.get(), kPoint);
    timerStart(ctx->timers, 23);
  }
  int build(ZV_context *sub, RowSetHolder &rows, const CUTSpool *pool = nullptr, int32_t mode = CUTS_ROWS_MODEL) {
    return CUTSbuildRowSet(ctx.get(), sub, &rows.set, pool, kPoint.data(), mode);
  }
  void expectRow(const CUTSrowSet &set, int32_t r, const std::vector<int32_t> &cols, const std::vector<double> &coefs,
                 double lo, double up) {
    SCOPED_TRACE(testing::Message() << "row " << r);
    EXPECT_EQ(rowCols(set, r), cols);
    EXPECT_EQ(rowCoefs(set, r), coefs);
    EXPECT_EQ(set.lo[r], lo);
    EXPECT_EQ(set.up[r], up);
  }
  zvtest::ContextFixture ctx;
};

TEST_F(RowSetCase, RangedRowsCountTwiceUpToTheLimit) {
  ctx->options.mip_maxsepcons = 3;
  cuttest::NodeContext sub(ctx.get());
  RowSetHolder rows;
  ASSERT_EQ(build(sub.get(), rows), 0);
  const CUTSrowSet &set = rows.set;
  ASSERT_EQ(set.numRows, 4);
  expectRow(set, 0, {0, 1}, {1, 1}, 1, 4);
  expectRow(set, 1, {0, 1}, {-1, -1}, -kInf, -1);
  expectRow(set, 2, {1, 2}, {1, 1}, 0, 6);
  expectRow(set, 3, {1, 2}, {-1, -1}, -kInf, 0);
}

TEST_F(RowSetCase, EveryLinearRowReadsAsUpperBounded) {
  ctx->app_cType[3] = 2;  // not linear: never enters
  cuttest::NodeContext sub(ctx.get());
  RowSetHolder rows;
  ASSERT_EQ(build(sub.get(), rows), 0);
  const CUTSrowSet &set = rows.set;
  ASSERT_EQ(set.numRows, 6);
  expectRow(set, 4, {0}, {1}, -DBL_MAX, 3);
  expectRow(set, 5, {0, 2}, {-1, 1}, -kInf, 10);  // the lower-only row, negated
}

TEST_F(RowSetCase, SidesComeFromTheNodeAndDistancesFromTheMipContext) {
  cuttest::NodeContext sub(ctx.get());
  sub->app_cUpBnds[2] = 2.5;  // the node's side of x0 <= 3
  sub->app_c[3] = 4.0;        // node values play no part: row 3 stays at distance 3.5
  ctx->options.mip_maxsepcons = 5;
  RowSetHolder rows;
  ASSERT_EQ(build(sub.get(), rows), 0);
  ASSERT_EQ(rows.set.numRows, 5);
  expectRow(rows.set, 4, {0}, {1}, -DBL_MAX, 2.5);
}

// A constant of a constraint is not part of its sides: F4c's first row,
// 2 x0 + 2 x1 - 1 <= 3, enters as 2 x0 + 2 x1 <= 4 (read as <= 3, its
// zero-half cut x0 + x1 <= 1 would cut off the optimum (1, 1)).
TEST(RowSetConstants, SidesAreNetOfTheConstant) {
  zvtest::ContextFixture ctx;
  const zvtest::KnownMipModel f4c = zvtest::buildF4c(ctx.get());
  zvtest::finalizeAsSolve(ctx.get());
  cuttest::setPointValues(ctx.get(), f4c.relaxedX);
  timerStart(ctx->timers, 23);
  cuttest::NodeContext sub(ctx.get());
  RowSetHolder rows;
  ASSERT_EQ(CUTSbuildRowSet(ctx.get(), sub.get(), &rows.set, nullptr, f4c.relaxedX.data(), CUTS_ROWS_MODEL), 0);
  ASSERT_EQ(rows.set.numRows, 2);
  int found = 0;
  for (int32_t r = 0; r < 2; ++r) {
    if (rowCoefs(rows.set, r) == std::vector<double>{2, 2}) {
      EXPECT_EQ(rows.set.up[r], 4.0);
      ++found;
    } else {
      EXPECT_EQ(rowCoefs(rows.set, r), (std::vector<double>{2, -2}));
      EXPECT_EQ(rows.set.up[r], 1.0);
    }
  }
  EXPECT_EQ(found, 1);
  // The optimum satisfies every row of the set.
  for (int32_t r = 0; r < 2; ++r) {
    const std::vector<double> a = rowCoefs(rows.set, r);
    EXPECT_LE(a[0] * f4c.optimum.x[0] + a[1] * f4c.optimum.x[1], rows.set.up[r]);
  }
  double lo = 0.0, up = 0.0;
  int32_t nnz = 0;
  std::vector<double> coefs(2);
  std::vector<int32_t> cols(2);
  CUTSgetModelRow(sub.get(), 0, &nnz, coefs.data(), cols.data(), &lo, &up);
  EXPECT_EQ(nnz, 2);
  EXPECT_EQ(lo, -DBL_MAX);
  EXPECT_EQ(up, 4.0);
}

TEST_F(RowSetCase, PoolCutsFollowTheModelRows) {
  ctx->options.mip_maxsepcons = 1;
  cuttest::NodeContext sub(ctx.get());
  cuttest::PoolHolder pool(sub.get(), 10);
  cuttest::addRow(pool.get(), {2}, {1.0}, -DBL_MAX, 1.0);
  cuttest::addRow(pool.get(), {0, 1}, {1.0, 2.0}, 0.0, 3.0);
  RowSetHolder both;
  ASSERT_EQ(build(sub.get(), both, pool.get(), CUTS_ROWS_BOTH), 0);
  ASSERT_EQ(both.set.numRows, 4);
  expectRow(both.set, 1, {0, 1}, {-1, -1}, -kInf, -1);
  expectRow(both.set, 2, {2}, {1}, -DBL_MAX, 1);
  expectRow(both.set, 3, {0, 1}, {1, 2}, 0, 3);
  RowSetHolder cutsOnly;
  ASSERT_EQ(build(sub.get(), cutsOnly, pool.get(), CUTS_ROWS_POOL), 0);
  ASSERT_EQ(cutsOnly.set.numRows, 2);
  expectRow(cutsOnly.set, 0, {2}, {1}, -DBL_MAX, 1);
}

TEST_F(RowSetCase, TimeLimitStopsTheBuild) {
  cuttest::NodeContext sub(ctx.get());
  cuttest::PoolHolder pool(sub.get(), 10);
  cuttest::addRow(pool.get(), {2}, {1.0}, -DBL_MAX, 1.0);
  ctx->options.mip_maxtime_real = 3600.0;
  ctx->timers->wallStart[23] = TimeValue{wallClockNow().sec - 7200, 0};  // the solve began two hours ago
  for (int32_t mode : {CUTS_ROWS_MODEL, CUTS_ROWS_POOL, CUTS_ROWS_BOTH}) {
    RowSetHolder rows;
    EXPECT_EQ(build(sub.get(), rows, pool.get(), mode), -1) << "mode " << mode;
  }
}

TEST_F(RowSetCase, DebugExecutionRefreshesTheChecksum) {
  cuttest::NodeContext sub(ctx.get());
  ctx->options.debug = 2;
  ctx->checksumWord = 12345;
  const int expected = contextChecksum(ctx.get());  // of the context the build leaves unchanged
  RowSetHolder rows;
  ASSERT_EQ(build(sub.get(), rows), 0);
  EXPECT_EQ(ctx->checksumWord, expected);
  ctx->options.debug = 0;
}

// A node task allocates in its own context: running out of memory marks the
// node context, never the shared MIP context.
TEST_F(RowSetCase, MemoryComesFromTheNodeContext) {
  cuttest::NodeContext sub(ctx.get());
  RowSetHolder rows;
  testing::internal::CaptureStdout();
  {
    zvtest::ForcedAllocationFailure failure(3);
    EXPECT_THROW(build(sub.get(), rows), ZvFatalError);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ctx->returnCode, 0);
  EXPECT_EQ(ctx->solveState, 0);
  EXPECT_EQ(sub->returnCode, -503);
}

}  // namespace
