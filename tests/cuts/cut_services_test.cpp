// The separation services: hand-over of cut sets to a pool and to the
// linear-row store, the candidate test, the skip period and the gcds.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

#include "context/alloc.h"
#include "cut_test_model.h"
#include "cuts/cut_gcd.h"
#include "cuts/cut_handover.h"
#include "cuts/family_stats.h"
#include "cuts/row_set.h"
#include "cuts/skip_period.h"
#include "linalg/cut_hash.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using cuttest::addRow;
using cuttest::PoolHolder;

// A cut set of one-column cuts x[col] <= rhs (coefficient coef).
struct CutSet {
  // Each row holds a single entry, so row i starts at position i and count entries suffice for the
  // whole set. coefs and rhs are read up to cols.size() and must be at least that long.
  CutSet(ZV_context *zc, const std::vector<int32_t> &cols, const std::vector<double> &coefs,
         const std::vector<double> &rhs) {
    const int32_t count = static_cast<int32_t>(cols.size());
    CUTScutSetInit(&set);
    CUTScutSetAlloc(zc, &set, count, count, 4);
    for (int32_t i = 0; i < count; ++i) {
      set.nnz[i] = 1;
      set.start[i] = i;
      set.cols[i] = cols[i];
      set.coefs[i] = coefs[i];
      set.rhs[i] = rhs[i];
      set.flags[i] = 'L';
    }
  }
  ~CutSet() { CUTScutSetFree(&set); }
  CUTScutSet set;
};

// A context over n integer variables (the first `integers` of them).
struct IntegerModel {
  // Each variable first gets the range [0, 10]; the types then alternate, so three integers give
  // integer, binary, integer. integers must not exceed n, since types has n entries.
  IntegerModel(int n, int integers) {
    zvtest::variables(zc.get(), std::vector<double>(n, 0.0), std::vector<double>(n, 10.0), {});
    std::vector<int> types(n, ZVL_VARTYPE_CONTINUOUS);
    for (int j = 0; j < integers; ++j) types[j] = j % 2 == 0 ? ZVL_VARTYPE_INTEGER : ZVL_VARTYPE_BINARY;
    EXPECT_EQ(ZV_set_var_types_all(zc.get(), types.data()), 0);
  }
  zvtest::ContextFixture zc;
};

TEST(CutHandover, OnlyCutsViolatedByMoreThanAThousandthEnterThePool) {
  IntegerModel m(3, 3);
  ZV_context *ctx = m.zc.get();
  PoolHolder pool(ctx, 10);
  const std::vector<double> x{0.001, 0.0021, 1.0};
  // x0 <= 0 (violated by exactly 0.001), x1 <= 0 (by 0.0021), x2 <= 2 (satisfied).
  CutSet cuts(ctx, {0, 1, 2}, {1.0, 1.0, 1.0}, {0.0, 0.0, 2.0});
  CUTSaddRowsToPool(ctx, ctx, pool.get(), CUTS_FAMILY_ZERO_HALF, &cuts.set, x.data());
  ASSERT_EQ(poolGetNumCuts(pool.get()), 1);
  EXPECT_EQ(poolGetCutScope(pool.get(), 0), CUTS_SCOPE_LOCAL);
  EXPECT_EQ(poolGetCutFamily(pool.get(), 0), CUTS_FAMILY_ZERO_HALF);
  EXPECT_EQ(poolGetCutLoBnd(pool.get(), 0), -DBL_MAX);
  EXPECT_EQ(poolGetCutUpBnd(pool.get(), 0), 0.0);
  // The surviving cut is the second of the set but has id 0 in the pool: its stored column 1 shows
  // that ids follow the accepted cuts, not the positions in the set.
  EXPECT_EQ(pool->colIndex[0], 1);
  EXPECT_EQ(poolGetNumLocalCuts(pool.get()), 1);
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_ZERO_HALF].cutsAdded, 1);
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_ZERO_HALF].calls, 0);
}

TEST(CutHandover, RowsWithCoefficientsEnterTheStore) {
  IntegerModel m(3, 3);
  ZV_context *ctx = m.zc.get();
  MINLPlincons *store = LINCONScreate(3, 0, ctx);
  // The middle row has coefficient 0 and is dropped together with its right-hand side 5, so the
  // store holds the limits 1 and 3 before the clique row adds another 1.
  CutSet cuts(ctx, {0, 1, 2}, {2.0, 0.0, -1.0}, {1.0, 5.0, 3.0});
  CUTSaddRowsToLincons(ctx, store, CUTS_FAMILY_KNAPSACK, &cuts.set);
  const int32_t cols[] = {0, 2};
  const double coefs[] = {1.0, 1.0};
  CUTSaddRowToLincons(ctx, store, CUTS_FAMILY_CLIQUE, 2, 0, cols, 1.0, coefs);
  ASSERT_EQ(LINCONSgetNumRows(store), 3);
  EXPECT_EQ(std::vector<double>(store->rowUp, store->rowUp + 3), (std::vector<double>{1.0, 3.0, 1.0}));
  EXPECT_EQ(store->rowLo[1], -DBL_MAX);
  // rowIndex names the row of each stored entry: one entry each for rows 0 and 1, two for the
  // clique row 2.
  EXPECT_EQ(std::vector<int32_t>(store->rowIndex, store->rowIndex + 4), (std::vector<int32_t>{0, 1, 2, 2}));
  // The first block is the one added last, so block 1 is the row added just before it, the
  // knapsack cut with row number 1.
  const LINCONSblock *newest = LINCONSgetFirstBlock(store);
  EXPECT_EQ(newest->family, CUTS_FAMILY_CLIQUE);
  EXPECT_EQ(LINCONSblockGetHashKey(newest), static_cast<uint64_t>(hashCutData(2, cols, coefs)));
  EXPECT_EQ(LINCONSgetBlock(store, 1)->family, CUTS_FAMILY_KNAPSACK);
  EXPECT_EQ(LINCONSblockGetRow(LINCONSgetBlock(store, 1)), 1);
  LINCONSfree(store);
  LINCONSfree(nullptr);
}

TEST(CutServices, CandidateRows) {
  IntegerModel m(3, 3);
  ZV_context *ctx = m.zc.get();
  // The lower bound is already 0, so changing the upper bound alone fixes the variable; the last
  // two table rows depend on it.
  ctx->app_xUpBnds[1] = 0.0;  // x1 fixed at 0
  cuttest::RowSetHolder rows;
  CUTSrowSetAlloc(ctx, &rows.set, 6);
  struct Row {
    const char *name;
    std::vector<int32_t> cols;
    std::vector<double> coefs;
    double lo, up;
    int expected;
  };
  const std::vector<Row> table = {
      {"satisfied", {0, 2}, {1.0, 1.0}, -DBL_MAX, 3.0, 1},
      {"violated above", {0, 2}, {1.0, 1.0}, -DBL_MAX, 2.5, 0},
      {"violated below", {0}, {1.0}, 1.5, DBL_MAX, 0},
      {"all zero", {0, 2}, {0.0, 0.0}, -DBL_MAX, 3.0, 0},
      {"zero lead on a variable fixed at 0", {1, 0}, {0.0, 1.0}, -DBL_MAX, 3.0, 0},
      {"the same with up below 0", {1, 0}, {0.0, -1.0}, -DBL_MAX, -0.5, 1},
  };
  // The first table row has activity 1 + 2 = 3, equal to its upper limit, and still counts as
  // satisfied. In the last two rows the activities 1 and -1 respect their limits 3 and -0.5 as
  // well, so the differing results come from the sign of the upper limit, not from a violation.
  const std::vector<double> x{1.0, 0.0, 2.0};
  for (int32_t r = 0; r < 6; ++r) {
    const Row &row = table[r];
    const int32_t nnz = static_cast<int32_t>(row.cols.size());
    rows.set.nnz[r] = nnz;
    allocInts(ctx, &rows.set.cols[r], nnz);
    allocDoubles(ctx, &rows.set.coefs[r], nnz);
    std::copy(row.cols.begin(), row.cols.end(), rows.set.cols[r]);
    std::copy(row.coefs.begin(), row.coefs.end(), rows.set.coefs[r]);
    rows.set.lo[r] = row.lo;
    rows.set.up[r] = row.up;
    EXPECT_EQ(CUTSrowIsCandidate(ctx, &rows.set, x.data(), r), row.expected) << row.name;
  }
}

TEST(CutServices, SkipPeriod) {
  IntegerModel m(100, 100);
  ZV_context *ctx = m.zc.get();
  ctx->app_n = 100;
  std::vector<double> x(100, 2.0);
  x[3] = 0.5;
  x[40] = 2.25;
  x[99] = 7.5;  // 3 of 100 integers fractional
  // Its effect shows once the other three are reset to 2: counted as fractional, this entry would
  // turn the expected period 0 into ceil(1 / 15) = 1.
  x[7] = 2.0 + 1e-9;  // within mip_integer_tol
  {
    PoolHolder empty(ctx, 10);
    EXPECT_EQ(CUTSpoolMeanDistance(empty.get(), x.data()), -1.0);
    EXPECT_EQ(CUTScomputeSkipPeriod(ctx, empty.get(), x.data()), 32);
  }
  PoolHolder pool(ctx, 10);
  addRow(pool.get(), {0, 1}, {3.0, 4.0}, -DBL_MAX, 16.5);  // |16.5 - 14| / 5 = 0.5
  EXPECT_DOUBLE_EQ(CUTSpoolMeanDistance(pool.get(), x.data()), 0.5);
  EXPECT_EQ(CUTScomputeSkipPeriod(ctx, pool.get(), x.data()), 1);  // ceil(3 / (0.5 * 15 * 2))
  // The cut uses only x0 and x1, so the distance stays 0.5 while the fractional count drops to 0,
  // and with it the quotient and the period.
  x[3] = x[40] = x[99] = 2.0;
  EXPECT_EQ(CUTScomputeSkipPeriod(ctx, pool.get(), x.data()), 0);
  x.assign(100, 2.3);  // all fractional, distance 0.08: ceil(100 / 2.4) capped
  EXPECT_EQ(CUTScomputeSkipPeriod(ctx, pool.get(), x.data()), 32);
  {
    PoolHolder onCut(ctx, 10);
    addRow(onCut.get(), {0}, {1.0}, -DBL_MAX, 2.3);  // mean distance 0
    EXPECT_EQ(CUTScomputeSkipPeriod(ctx, onCut.get(), x.data()), 32);
  }
  testing::internal::CaptureStdout();
  addRow(pool.get(), {2}, {0.0}, -DBL_MAX, 1.0);  // all zero: an infinite mean distance
  testing::internal::GetCapturedStdout();
  // By the quotient alone an infinite distance would give a period of 0; the expected answer is
  // 32, as for an empty pool.
  EXPECT_EQ(CUTScomputeSkipPeriod(ctx, pool.get(), x.data()), 32);
}

TEST(CutServices, SkipPeriodWithFewIntegers) {
  struct Case {
    int integers;
    double x0;
    int expected;
  };
  // One integer: log10(1) = 0 makes the quotient infinite (fractional) or
  // not a number (integral); none: no period to compute.
  for (const Case &c : {Case{1, 0.5, 32}, Case{1, 1.0, 32}, Case{0, 0.5, 32}, Case{2, 0.5, 1}}) {
    SCOPED_TRACE(testing::Message() << c.integers << " integers, x0 " << c.x0);
    IntegerModel m(3, c.integers);
    PoolHolder pool(m.zc.get(), 10);
    // x2 is continuous in each case and 0 at the point, so the cut lies at distance 1. With two
    // integers, one of them fractional, the period is ceil(1 / (1 * 15 * log10(2))) = ceil(0.22) =
    // 1.
    addRow(pool.get(), {2}, {1.0}, -DBL_MAX, 1.0);
    const std::vector<double> x{c.x0, 1.0, 0.0};
    EXPECT_EQ(CUTScomputeSkipPeriod(m.zc.get(), pool.get(), x.data()), c.expected);
  }
}

TEST(CutServices, Gcd) {
  struct Case {
    std::vector<double> values;
    double gcd;
  };
  // Signs are dropped, zeros and values as small as 1e-17 are passed over, and an array with
  // nothing left gives 1 rather than 0. Fractions work too: 1.5, 2.5 and 0.5 are 3, 5 and 1 times
  // 0.5.
  const std::vector<Case> cases = {
      {{}, 1.0},          {{-6.0}, 6.0},         {{1e-17}, 1.0},      {{0.0, 0.0}, 1.0},
      {{0.0, 4.0}, 4.0},  {{6.0, 0.0}, 6.0},     {{6.0, 0.0, 4.0}, 2.0}, {{-12.0, 18.0}, 6.0},
      {{1.5, 2.5, 0.5}, 0.5}, {{0.0, 9.0, 6.0}, 3.0}, {{7.0, 1e-20, 21.0}, 7.0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CUTSgcdArray(c.values.data(), static_cast<int32_t>(c.values.size())), c.gcd)
        << testing::PrintToString(c.values);
  }
  EXPECT_EQ(CUTSgcd(0.0, 0.0), 1.0);
  EXPECT_EQ(CUTSgcd(0.0, 5.0), 5.0);
  EXPECT_EQ(CUTSgcd(5.0, 0.0), 5.0);
  // An infinite argument is passed over like a zero, leaving the finite one.
  EXPECT_EQ(CUTSgcd(std::numeric_limits<double>::infinity(), 4.0), 4.0);
}

}  // namespace
