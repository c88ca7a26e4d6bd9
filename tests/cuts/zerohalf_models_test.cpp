// The zero-half drivers on models built through the exported calls, with
// the relaxation solved on a node clone: F4 and F4c (whose first row has a
// constant term) and stein27 (MIPLIB 3), whose root LP the tree driver's
// cuts tighten without passing its optimum.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "cuts/row_set.h"
#include "cuts/zerohalf_drivers.h"
#include "relaxation_support.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zerohalf_driver_support.h"
#include "zorvan.h"

namespace {

using kctest::Row;

constexpr int32_t kFamily = 3;        // zero-half cuts
constexpr double kViolation = 0.001;  // the pool takes cuts violated by more
constexpr double kLpTol = 1e-6;

// A solved root relaxation and the zero-half tree driver at its point.
struct SolvedRoot : cuttest::SolvedRoot {
  using cuttest::SolvedRoot::SolvedRoot;
  // The tree driver at x on the model rows; the cuts it put into pool.
  std::vector<cuttest::DenseCut> treeCuts(CUTSpool *pool) {
    ZV_context *ctx = relaxation.parent();
    cuttest::RowSetHolder rows;
    EXPECT_EQ(CUTSbuildRowSet(ctx, relaxation.clone(), &rows.set, nullptr, x.data(), CUTS_ROWS_MODEL), 0);
    EXPECT_EQ(CUTSaddZeroHalfTree(ctx, relaxation.clone(), x.data(), nullptr, nullptr, pool, 0, &rows.set, 1), 0);
    for (const Row &r : kctest::poolRows(pool)) EXPECT_EQ(r.family, kFamily);
    return cuttest::poolCuts(pool, ctx->app_n);
  }
};

Row stored(std::vector<double> coefs, double up) { return Row{{0, 1}, std::move(coefs), -DBL_MAX, up, kFamily}; }

TEST(ZeroHalfModels, RootRowsOfF4AndF4c) {
  {
    SCOPED_TRACE("F4: 2x + 2y <= 3 gives x + y <= 1");
    SolvedRoot root([](ZV_context *zc) { zvtest::buildF4(zc); });
    EXPECT_NEAR(root.relaxation.objective(), 1.5, 1e-9);
    const zhtest::RootRun run = zhtest::runRoot(root.relaxation.parent());
    EXPECT_EQ(run.examined, 1);
    EXPECT_EQ(run.stored, std::vector<Row>{stored({1, 1}, 1)});
  }
  {
    SCOPED_TRACE("F4c: 2x + 2y - 1 <= 3 gives nothing, 2x - 2y <= 1 gives x - y <= 0");
    zvtest::KnownMipModel f4c;
    SolvedRoot root([&](ZV_context *zc) { f4c = zvtest::buildF4c(zc); });
    const zhtest::RootRun run = zhtest::runRoot(root.relaxation.parent());
    EXPECT_EQ(run.examined, 2);
    ASSERT_EQ(run.stored, std::vector<Row>{stored({1, -1}, 0)});
    EXPECT_TRUE(run.stored[0].holds(f4c.optimum.x));
  }
}

TEST(ZeroHalfModels, TreeCutsAtTheF4cRelaxationKeepTheOptimum) {
  zvtest::KnownMipModel f4c;
  SolvedRoot root([&](ZV_context *zc) { f4c = zvtest::buildF4c(zc); });
  ASSERT_NEAR(root.x[0], 1.25, 1e-9);
  ASSERT_NEAR(root.x[1], 0.75, 1e-9);
  cuttest::PoolHolder pool(root.relaxation.parent(), 10);
  // Both rows are tight there. The second, 2x - 2y <= 1, has no odd
  // coefficient and leaves the parity system (its halving is the root
  // driver's); the first, x + y <= 2 scaled, can be weakened at y only.
  const std::vector<cuttest::DenseCut> cuts = root.treeCuts(pool.get());
  for (const cuttest::DenseCut &cut : cuts) {
    EXPECT_LE(cut.activity(f4c.optimum.x), cut.rhs);
    EXPECT_GT(cut.activity(root.x), cut.rhs + kViolation);
  }
}

TEST(ZeroHalfModels, Stein27TreeCutsTightenTheRootLpWithinTheOptimum) {
  constexpr double kLpRelaxation = 13.0;
  constexpr double kOptimum = 18.0;
  zvtest::ScratchDir dir;
  const std::string path = dir.path("stein27.mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/stein27.mps.gz", path));
  SolvedRoot root([&](ZV_context *zc) { ASSERT_EQ(ZV_load_mps_file(zc, path.c_str()), 0); });
  EXPECT_NEAR(root.relaxation.objective(), kLpRelaxation, kLpTol);
  ZV_context *ctx = root.relaxation.parent();
  cuttest::PoolHolder pool(ctx, 10);
  const std::vector<cuttest::DenseCut> cuts = root.treeCuts(pool.get());
  ASSERT_FALSE(cuts.empty());
  for (const cuttest::DenseCut &cut : cuts) EXPECT_GT(cut.activity(root.x), cut.rhs + kViolation);
  const double bound = cuttest::lpWithCuts(ctx, cuts);
  EXPECT_GE(bound, kLpRelaxation - kLpTol);
  EXPECT_LE(bound, kOptimum + kLpTol);
}

}  // namespace
