// The node cut driver at the root relaxations of p0033 and stein27 (MIPLIB
// 3) with every tree family of the classic engine: the cuts it puts into the
// pool cut off the relaxation's point, keep p0033's optimum and raise its LP
// bound, and leave both bounds within the optima.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cuts/cut_drivers.h"
#include "knapsack_cover_support.h"
#include "relaxation_support.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace {

constexpr double kViolation = 0.001;  // the pool takes cuts violated by more
constexpr double kLpTol = 1e-6;

struct Instance {
  const char *name;
  double relaxation;
  double optimum;
  double raise;                      // the least rise of the LP bound one round gives
  std::vector<double> optimalPoint;  // empty when the test does not know it
};

TEST(NodeCutDriverModels, RootCutsRaiseTheLpBoundWithinTheOptimum) {
  const std::vector<Instance> instances = {
      {"p0033", 2520.57, 3089.0, 100.0, {1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                  0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
      // Symmetric: one round cuts off the point, other vertices keep 13.
      {"stein27", 13.0, 18.0, 0.0, {}},
  };
  for (const Instance &inst : instances) {
    SCOPED_TRACE(inst.name);
    zvtest::ScratchDir dir;
    const std::string path = dir.path(std::string(inst.name) + ".mps");
    ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/" + inst.name + ".mps.gz", path));
    cuttest::SolvedRoot root([&](ZV_context *zc) { ASSERT_EQ(ZV_load_mps_file(zc, path.c_str()), 0); });
    EXPECT_NEAR(root.relaxation.objective(), inst.relaxation, 0.01);
    ZV_context *ctx = root.relaxation.parent();
    SolverOptions &o = ctx->options;
    o.mip_method = 4;  // the classic standard branch and bound, written directly
    o.mip_knapsack = o.mip_zerohalf = o.mip_clique = o.mip_mir = 2;
    o.mip_gomory = o.mip_liftproject = 0;
    cuttest::PoolHolder pool(ctx, 10);
    EXPECT_EQ(CUTSgenerateAtNode(ctx, root.relaxation.clone(), 1, pool.get(), root.x.data(), nullptr, nullptr, 1), 0);
    const std::vector<kctest::Row> rows = kctest::poolRows(pool.get());
    ASSERT_FALSE(rows.empty());
    for (const kctest::Row &row : rows) {
      EXPECT_GT(row.activity(root.x), row.up + kViolation) << row;
      if (!inst.optimalPoint.empty()) {
        EXPECT_TRUE(row.holds(inst.optimalPoint)) << row;
      }
    }
    const double bound = cuttest::lpWithCuts(ctx, cuttest::poolCuts(pool.get(), ctx->app_n));
    EXPECT_GE(bound, inst.relaxation + inst.raise);
    EXPECT_LE(bound, inst.optimum + kLpTol);
  }
}

}  // namespace
