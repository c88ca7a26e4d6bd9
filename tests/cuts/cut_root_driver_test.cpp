// The root cut driver: the separators its options run, their message lines
// (singular and plural), the active flag, and on models with known optima
// (two binary knapsacks, p0033 of MIPLIB 3) rows that keep the optimum and,
// on p0033, raise the LP bound without passing it.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "cuts/cut_drivers.h"
#include "cuts/family_stats.h"
#include "knapsack_cover_support.h"
#include "linalg/timers.h"
#include "relaxation_support.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using kctest::Row;

constexpr int B = ZVL_VARTYPE_BINARY;
constexpr int I = ZVL_VARTYPE_INTEGER;

// Separator options in the order knapsack, clique, zero-half, rounding,
// Gomory, lift-and-project.
struct RootOptions {
  int32_t knapsack = 0, clique = 0, zerohalf = 0, mir = 0, gomory = 0, liftproject = 0;
};

struct RootResult {
  std::string log;
  int32_t active = -1;
  std::vector<Row> stored;
};

// The driver on ctx (a finalised model as a solve at its start point leaves
// it, the solve's timer started) with every family record reset.
RootResult deriveAtRoot(ZV_context *ctx, const RootOptions &o) {
  ctx->options.mip_knapsack = o.knapsack;
  ctx->options.mip_clique = o.clique;
  ctx->options.mip_zerohalf = o.zerohalf;
  ctx->options.mip_mir = o.mir;
  ctx->options.mip_gomory = o.gomory;
  ctx->options.mip_liftproject = o.liftproject;
  for (CUTSfamilyStats &record : ctx->cutFamilyStats) CUTSresetFamilyStats(ctx, &record);
  RootResult result;
  kctest::StoreHolder store(ctx);
  zvtest::OutputCapture out(ctx);
  EXPECT_EQ(CUTSderiveAtRoot(ctx, ctx->app_jac, store.get(), 0, nullptr, &result.active), 0);
  result.log = out.text();
  result.stored = kctest::storeRows(store.get());
  return result;
}

TEST(RootCutDriver, MessagesAndActiveFlagByOptions) {
  // Binaries x0, x1 and integers x2, x3 in [0, 5]:
  //   5 x0 + x1 <= 4      a knapsack: x0 fixed at 0, one row;
  //   2 x2 + 2 x3 <= 3    no knapsack, the zero-half row x2 + x3 <= 1.
  // Both are examined by the clique and zero-half separators.
  const cuttest::CutModel model{{0, 0, 0, 0}, {1, 1, 5, 5}, {B, B, I, I},
                                {{{0, 1}, {5, 1}, -DBL_MAX, 4}, {{2, 3}, {2, 2}, -DBL_MAX, 3}}};
  const std::string knapsack = "Zorvan derived 1 knapsack cover after examining 1 constraint\n";
  const std::string clique = "Zorvan derived 0 clique cuts after examining 2 constraints\n";
  const std::string zeroHalf = "Zorvan derived 1 zero-half cut after examining 2 constraints\n";
  struct Case {
    const char *name;
    RootOptions options;
    bool linearCounted;  // the problem characteristics counted linear constraints
    std::string log;
    int32_t active;
    size_t stored;
  };
  const std::vector<Case> cases = {
      {"nothing asked", {}, true, "", 0, 0},
      {"all three at the root", {1, 1, 1}, true, knapsack + clique + zeroHalf, 1, 2},
      {"knapsack covers derived", {1}, true, knapsack, 1, 1},
      {"clique at the root: no rows", {0, 1}, true, clique, 0, 0},
      {"zero-half rows do not set active", {0, 0, 1}, true, zeroHalf, 0, 1},
      {"clique in the tree with linear constraints", {0, 2}, true, clique, 1, 0},
      {"clique in the tree without linear constraints", {0, 2}, false, clique, 0, 0},
      {"rounding in the tree", {0, 0, 0, 2}, true, "", 1, 0},
      {"Gomory cuts", {0, 0, 0, 0, 1}, false, "", 1, 0},
      {"lift-and-project cuts", {0, 0, 0, 0, 0, 1}, false, "", 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture ctx;
    kctest::prepareModel(ctx.get(), model, {0, 0, 0, 0});
    ctx->probClass.nLinIneq = c.linearCounted ? 2 : 0;
    const RootResult r = deriveAtRoot(ctx.get(), c.options);
    EXPECT_EQ(r.log, c.log);
    EXPECT_EQ(r.active, c.active);
    EXPECT_EQ(r.stored.size(), c.stored);
  }
}

// The counts of the root lines in the plural: two knapsack rows that each
// fix a binary, two zero-half rows.
TEST(RootCutDriver, PluralMessages) {
  const cuttest::CutModel model{{0, 0, 0, 0, 0, 0, 0, 0},
                                {1, 1, 1, 1, 5, 5, 5, 5},
                                {B, B, B, B, I, I, I, I},
                                {{{0, 1}, {5, 1}, -DBL_MAX, 4},
                                 {{2, 3}, {5, 1}, -DBL_MAX, 4},
                                 {{4, 5}, {2, 2}, -DBL_MAX, 3},
                                 {{6, 7}, {2, 2}, -DBL_MAX, 3}}};
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(), model, std::vector<double>(8, 0.0));
  ctx->probClass.nLinIneq = 4;
  const RootResult r = deriveAtRoot(ctx.get(), {1, 0, 1});
  EXPECT_EQ(r.log,
            "Zorvan derived 2 knapsack covers after examining 2 constraints\n"
            "Zorvan derived 2 zero-half cuts after examining 4 constraints\n");
  EXPECT_EQ(r.active, 1);
}

// The store's rows of a root derivation as cuts for an LP: a ranged row as
// two one-sided ones.
std::vector<cuttest::DenseCut> denseCuts(const std::vector<Row> &rows, int32_t n) {
  std::vector<cuttest::DenseCut> cuts;
  for (const Row &row : rows) {
    cuttest::DenseCut up{std::vector<double>(n, 0.0), row.up};
    for (size_t k = 0; k < row.cols.size(); ++k) up.coefs[row.cols[k]] = row.coefs[k];
    cuts.push_back(up);
    if (row.lo > -1e20) {
      cuttest::DenseCut lo{up.coefs, -row.lo};
      for (double &a : lo.coefs) a = -a;
      cuts.push_back(lo);
    }
  }
  return cuts;
}

const RootOptions kEveryRootFamilyInTheTree{2, 2, 2};

TEST(RootCutDriver, RowsKeepTheOptimaOfTwoBinaryKnapsacks) {
  for (auto build : {zvtest::buildBinaryKnapsack23, zvtest::buildBinaryKnapsack21}) {
    zvtest::ContextFixture ctx;
    const zvtest::KnownMipModel known = build(ctx.get());
    zvtest::finalizeAsSolve(ctx.get());
    cuttest::setPointValues(ctx.get(), known.relaxedX);
    timerStart(ctx->timers, 23);
    ctx->probClass.nLinIneq = 1;
    const RootResult r = deriveAtRoot(ctx.get(), kEveryRootFamilyInTheTree);
    EXPECT_EQ(r.active, 1);
    ASSERT_FALSE(r.stored.empty());
    for (const Row &row : r.stored) EXPECT_TRUE(row.holds(known.optimum.x)) << row;
    const double bound = cuttest::lpWithCuts(ctx.get(), denseCuts(r.stored, ctx->app_n));
    EXPECT_LE(bound, known.relaxedF + 1e-9);
    EXPECT_GE(bound, known.optimum.f - 1e-9);
  }
}

TEST(RootCutDriver, P0033RowsRaiseTheLpBoundUpToTheOptimum) {
  constexpr double kRelaxation = 2520.57;
  constexpr double kOptimum = 3089.0;
  const std::vector<double> optimum{1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                    0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0};
  zvtest::ScratchDir dir;
  const std::string path = dir.path("p0033.mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/p0033.mps.gz", path));
  zvtest::ContextFixture ctx;
  ASSERT_EQ(ZV_load_mps_file(ctx.get(), path.c_str()), 0);
  zvtest::finalizeAsSolve(ctx.get());
  ASSERT_EQ(ctx->app_n, 33);
  cuttest::setPointValues(ctx.get(), optimum);
  timerStart(ctx->timers, 23);
  const RootResult r = deriveAtRoot(ctx.get(), kEveryRootFamilyInTheTree);
  EXPECT_EQ(r.active, 1);
  ASSERT_FALSE(r.stored.empty());
  for (const Row &row : r.stored) EXPECT_TRUE(row.holds(optimum)) << row;
  EXPECT_NE(r.log.find("clique cuts after examining"), std::string::npos) << r.log;
  EXPECT_NEAR(cuttest::lpWithCuts(ctx.get(), {}), kRelaxation, 0.01);
  const double bound = cuttest::lpWithCuts(ctx.get(), denseCuts(r.stored, ctx->app_n));
  EXPECT_GT(bound, kRelaxation + 1.0);
  EXPECT_LE(bound, kOptimum + 1e-6);
}

}  // namespace
