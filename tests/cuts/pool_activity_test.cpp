// The activity sort of the cut pool: violated cuts first in their previous
// order, then by distance; the distance rules for one-sided, ranged, free
// and all-zero cuts; the same result for any thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "cut_test_model.h"
#include "support/test_support.h"

namespace {

using cuttest::addRow;
using cuttest::kInf;
using cuttest::PoolHolder;

struct PoolContext {
  PoolContext() { zc->app_n = 3; }
  ~PoolContext() { zc->app_n = 0; }
  zvtest::ContextFixture zc;
};

TEST(CutPoolActivity, ViolatedFirstThenByDistance) {
  PoolContext ctx;
  PoolHolder pool(ctx.zc.get(), 10);
  const std::vector<double> x{1.0, 2.0, 0.5};
  // id: row, activity at x, expected violation and distance
  addRow(pool.get(), {0, 1}, {3.0, 4.0}, -DBL_MAX, 10.0);  // 0: 11 > 10, violated, 1/5
  addRow(pool.get(), {0}, {1.0}, 0.5, DBL_MAX);            // 1: 1 >= 0.5, 0.5
  addRow(pool.get(), {1}, {2.0}, 3.0, 5.0);                // 2: 4 in [3, 5], min(1, 1)/2 = 0.5
  addRow(pool.get(), {2}, {1.0}, 1.0, DBL_MAX);            // 3: 0.5 < 1, violated, 0.5
  addRow(pool.get(), {0, 2}, {1.0, -2.0}, -DBL_MAX, 0.25); // 4: 0 <= 0.25, 0.25 / sqrt 5
  addRow(pool.get(), {1}, {1.0}, -DBL_MAX, DBL_MAX);       // 5: free, never violated
  testing::internal::CaptureStdout();
  addRow(pool.get(), {0, 1}, {0.0, 0.0}, -DBL_MAX, 1e-7);  // 6: all zero, 1e-7 / 1e-6
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : Max value in cut data is 0.\n");
  addRow(pool.get(), {1}, {-1.0}, -1.0, -1.0);             // 7: -2 < -1, violated, 1
  poolSortCutsByActivity(pool.get(), x.data(), kInf);

  const int32_t *order = poolGetCutOrder(pool.get());
  EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{0, 3, 7}));
  EXPECT_EQ(std::vector<int32_t>(order + 3, order + 5), (std::vector<int32_t>{6, 4}));
  EXPECT_EQ(std::min(order[5], order[6]), 1);  // equal distances 0.5, in the sort's order
  EXPECT_EQ(std::max(order[5], order[6]), 2);
  EXPECT_EQ(order[7], 5);
  for (int32_t id : {0, 3, 7}) EXPECT_EQ(poolGetCutViolated(pool.get(), id), -1) << id;
  for (int32_t id : {1, 2, 4, 5, 6}) EXPECT_EQ(poolGetCutViolated(pool.get(), id), 1) << id;
  EXPECT_DOUBLE_EQ(poolGetCutDistance(pool.get(), 0), 0.2);
  EXPECT_DOUBLE_EQ(poolGetCutDistance(pool.get(), 3), 0.5);
  EXPECT_DOUBLE_EQ(poolGetCutDistance(pool.get(), 2), 0.5);
  EXPECT_DOUBLE_EQ(poolGetCutDistance(pool.get(), 4), 0.25 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(poolGetCutDistance(pool.get(), 6), 0.1);
  EXPECT_DOUBLE_EQ(poolGetCutDistance(pool.get(), 5), DBL_MAX);
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(pool->position[order[k]], k);

  // The single-cut evaluation agrees with the sort.
  const double before = poolGetCutDistance(pool.get(), 4);
  pool->distance[pool->position[4]] = -1.0;
  poolEvalCutActivity(pool.get(), 4, x.data(), kInf);
  EXPECT_EQ(poolGetCutDistance(pool.get(), 4), before);
}

struct SortResult {
  std::vector<int32_t> order, violated;
  std::vector<double> distance;
};

SortResult sortWithThreads(int threads, const std::vector<std::vector<double>> &rows, const std::vector<double> &up,
                           const std::vector<double> &x) {
  PoolContext ctx;
  ctx.zc->threadsInUse = threads;
  PoolHolder pool(ctx.zc.get(), 100);
  for (size_t i = 0; i < rows.size(); ++i) addRow(pool.get(), {0, 1, 2}, rows[i], -DBL_MAX, up[i]);
  poolSortCutsByActivity(pool.get(), x.data(), kInf);
  const int32_t count = poolGetNumCuts(pool.get());
  return {std::vector<int32_t>(pool->order, pool->order + count),
          std::vector<int32_t>(pool->violated, pool->violated + count),
          std::vector<double>(pool->distance, pool->distance + count)};
}

TEST(CutPoolActivity, SameOrderForAnyThreadCount) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> small(-3, 3);
  std::vector<std::vector<double>> rows;
  std::vector<double> up;
  while (rows.size() < 2500) {
    const std::vector<double> row{double(small(rng)), double(small(rng)), double(small(rng))};
    if (*std::max_element(row.begin(), row.end()) == 0.0) continue;  // keyed as a row of zeros
    rows.push_back(row);
    up.push_back(small(rng));  // many equal distances: ties must fall alike
  }
  const std::vector<double> x{0.5, -1.0, 1.5};
  const SortResult one = sortWithThreads(1, rows, up, x);
  const SortResult four = sortWithThreads(4, rows, up, x);
  EXPECT_EQ(one.order, four.order);
  EXPECT_EQ(one.violated, four.violated);
  EXPECT_EQ(one.distance, four.distance);
  // Violated ids ascending, then distances non-decreasing.
  size_t k = 0;
  for (; k < one.order.size() && one.violated[k] == -1; ++k) {
    if (k > 0) {
      EXPECT_LT(one.order[k - 1], one.order[k]);
    }
  }
  EXPECT_GT(k, 0u);
  for (size_t j = k + 1; j < one.order.size(); ++j) EXPECT_LE(one.distance[j - 1], one.distance[j]);
}

}  // namespace
