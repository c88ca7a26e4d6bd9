// Gomory cuts from the simplex tableau of node relaxations solved by the
// dual simplex: the cases of the derivation, validity on random small
// MILPs by enumeration, the MIPLIB root LPs, and the moves of the stored
// cuts of known models and their children.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "cuts/family_stats.h"
#include "cuts/gomory_cuts.h"
#include "relaxation_support.h"
#include "cut_test_model.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace cuttest {
namespace {

// Every stored cut holds at every integer-feasible point; the ones moved
// into a pool are violated at the relaxation's point; the request changes
// nothing of the solve's own result.
TEST(GomoryTableau, RandomMilpCutsHoldAtEveryIntegerPoint) {
  int stored = 0, moved = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (bool mixed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (mixed ? " mixed" : " pure"));
      const MipModel model = randomMip(seed, mixed);
      auto build = [&](ZV_context *zc) { buildMipModel(zc, model); };
      Relaxation plain(build, Solver::DualSimplex), r(build, Solver::DualSimplex);
      r.clone()->gomoryRequest = 1;
      const int rc = r.solve();
      EXPECT_EQ(plain.solve(), rc);
      EXPECT_EQ(plain.x(), r.x());
      EXPECT_EQ(plain.objective(), r.objective());
      EXPECT_EQ(plain.iterations(), r.iterations());
      ZV_context *c = r.clone();
      if (rc != 0 || c->gomoryDone != 0) continue;
      const std::vector<DenseCut> cuts = storedCuts(c->gomoryRows, c->gomoryRhs, c->numGomoryCuts, c->app_n);
      stored += static_cast<int>(cuts.size());
      for (const std::string &bad : invalidCuts(c, cuts, 1e-7)) ADD_FAILURE() << bad;
      PoolHolder pool(c, 10);
      CUTSaddStoredGomory(c, c, pool.get());
      const std::vector<double> x = r.x();
      for (const DenseCut &cut : poolCuts(pool.get(), c->app_n)) {
        EXPECT_GT(cut.activity(x), cut.rhs);
        ++moved;
      }
    }
  }
  EXPECT_GE(stored, 40);
  EXPECT_GE(moved, 20);
}

struct KnownCase {
  const char *name;
  zvtest::KnownMipModel (*build)(ZV_context *);
};

// The root relaxation and its two children, branched by hand on the first
// fractional variable: every cut CUTSaddStoredGomory moves holds at every
// integer point of the node's box, is violated at the node's point, and
// goes in as a global Gomory cut counted in the Gomory record.
TEST(GomoryTableau, KnownModelsMoveOnlyValidCutsAtTheRootAndItsChildren) {
  const KnownCase cases[] = {{"knapsack 23", zvtest::buildBinaryKnapsack23},
                             {"knapsack 21", zvtest::buildBinaryKnapsack21},
                             {"max 3x + 2y", zvtest::buildMax3x2y},
                             {"F4", zvtest::buildF4}};
  int total = 0;
  for (const KnownCase &t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<double> rootX;
    int branchVar = -1, moved = 0;
    for (int node = 0; node < 3; ++node) {
      SCOPED_TRACE(testing::Message() << "node " << node);
      Relaxation r([&](ZV_context *zc) { t.build(zc); }, Solver::DualSimplex);
      ZV_context *c = r.clone();
      if (node > 0) {
        const double v = rootX[branchVar];
        r.setBounds(branchVar, node == 1 ? c->app_xLoBnds[branchVar] : std::ceil(v),
                    node == 1 ? std::floor(v) : c->app_xUpBnds[branchVar]);
      }
      c->gomoryRequest = 1;
      ASSERT_EQ(r.solve(), 0);
      const std::vector<double> x = r.x();
      if (node == 0) {
        rootX = x;
        for (int j = 0; j < c->app_n && branchVar < 0; ++j) {
          if (CUTSfractional(x[j])) branchVar = j;
        }
        ASSERT_GE(branchVar, 0);
      }
      if (c->gomoryDone != 0) continue;
      PoolHolder pool(c, 10);
      const CUTSfamilyStats before = CUTSstatsRead(&c->cutFamilyStats[CUTS_STATS_GOMORY]);
      CUTSaddStoredGomory(c, c, pool.get());
      EXPECT_EQ(c->gomoryDone, 1);
      const std::vector<DenseCut> cuts = poolCuts(pool.get(), c->app_n);
      const CUTSfamilyStats after = CUTSstatsRead(&c->cutFamilyStats[CUTS_STATS_GOMORY]);
      EXPECT_EQ(after.calls, before.calls + 1);
      EXPECT_EQ(after.cutsAdded, before.cutsAdded + static_cast<int32_t>(cuts.size()));
      for (const std::string &bad : invalidCuts(c, cuts, 1e-7)) ADD_FAILURE() << bad;
      for (int32_t id = 0; id < poolGetNumCuts(pool.get()); ++id) {
        EXPECT_GT(cuts[id].activity(x), cuts[id].rhs);
        EXPECT_EQ(poolGetCutFamily(pool.get(), id), CUTS_FAMILY_GOMORY);
        EXPECT_EQ(poolGetCutScope(pool.get(), id), CUTS_SCOPE_GLOBAL);
        EXPECT_EQ(poolGetCutLoBnd(pool.get(), id), -DBL_MAX);
      }
      moved += static_cast<int>(cuts.size());
    }
    total += moved;
  }
  EXPECT_GE(total, 3);
}

struct MiplibCase {
  const char *name;
  double lpRelaxation, optimum;
};

// The root LP of a MIPLIB program by the dual simplex, then the LP with
// the cuts CUTSaddStoredGomory moves: its optimum lies between the LP
// relaxation and the program's optimum.
TEST(GomoryTableau, MiplibRootCutsTightenTheLpWithinTheOptimum) {
  for (const MiplibCase &t : {MiplibCase{"p0033", 2520.57, 3089}, MiplibCase{"lseu", 834.68, 1120},
                              MiplibCase{"p0201", 6875.0, 7615}}) {
    SCOPED_TRACE(t.name);
    zvtest::ScratchDir dir;
    const std::string path = dir.path(std::string(t.name) + ".mps");
    ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/" + t.name + ".mps.gz", path));
    Relaxation r([&](ZV_context *zc) { ASSERT_EQ(ZV_load_mps_file(zc, path.c_str()), 0); }, Solver::DualSimplex);
    ZV_context *c = r.clone();
    ASSERT_EQ(ZV_set_int_param_by_name(c, "scale", 0), 0);
    c->gomoryRequest = 1;
    ASSERT_EQ(r.solve(), 0);
    EXPECT_NEAR(r.objective(), t.lpRelaxation, 0.01);
    ASSERT_EQ(c->gomoryDone, 0);
    PoolHolder pool(c, 10);
    CUTSaddStoredGomory(c, c, pool.get());
    const std::vector<DenseCut> cuts = poolCuts(pool.get(), c->app_n);
    EXPECT_GE(cuts.size(), 1u);
    const double bound = lpWithCuts(c, cuts);
    EXPECT_GT(bound, r.objective() + 1e-6);
    EXPECT_LE(bound, t.optimum + 1e-6);
  }
}

}  // namespace
}  // namespace cuttest
