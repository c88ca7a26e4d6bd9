// The tree knapsack separator: the lifted cover of a row, the rows it
// leaves alone, the sides net of a constraint's constant, weights beyond
// 32-bit integers, the skip protocol and the skip period, the down-lifting
// without a result, the work area it borrows, its single-row form and the
// debug printers of a knapsack row and a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

#include "context/fatal_error.h"
#include "cuts/family_stats.h"
#include "cuts/knapsack_cover.h"
#include "cuts/knapsack_lifting.h"
#include "cuts/knapsack_work.h"
#include "cuts/skip_period.h"
#include "knapsack_cover_support.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using kctest::binaries;
using kctest::Row;

constexpr int B = ZVL_VARTYPE_BINARY;
constexpr int32_t kFamily = 2;  // knapsack covers
constexpr int32_t kHashSize = 10;

// A model, a node of it at x and a pool for the node's cuts.
struct TreeNode {
  TreeNode(const cuttest::CutModel &model, std::vector<double> point) : x(std::move(point)) {
    kctest::prepareModel(ctx.get(), model, x);
    sub = std::make_unique<cuttest::NodeContext>(ctx.get());
    pool = std::make_unique<cuttest::PoolHolder>(ctx.get(), kHashSize);
  }
  // One separator call; the cuts it added.
  std::vector<Row> separate(int32_t force = 1) {
    const int32_t before = poolGetNumCuts(pool->get());
    EXPECT_EQ(CUTSaddKnapsackTree(ctx.get(), sub->get(), x.data(), nullptr, nullptr, pool->get(), nullptr, force),
              0);
    std::vector<Row> rows = kctest::poolRows(pool->get());
    rows.erase(rows.begin(), rows.begin() + before);
    return rows;
  }
  CUTSfamilyStats &stats() { return ctx->cutFamilyStats[CUTS_STATS_KNAPSACK]; }
  zvtest::ContextFixture ctx;
  std::unique_ptr<cuttest::NodeContext> sub;
  std::unique_ptr<cuttest::PoolHolder> pool;
  std::vector<double> x;
};

// The row with its entries in column order.
Row sorted(Row r) {
  std::vector<std::pair<int32_t, double>> e;
  for (size_t k = 0; k < r.cols.size(); ++k) e.push_back({r.cols[k], r.coefs[k]});
  std::sort(e.begin(), e.end());
  for (size_t k = 0; k < e.size(); ++k) r.cols[k] = e[k].first, r.coefs[k] = e[k].second;
  return r;
}

const std::vector<double> kHalf{0.5, 0.5, 0.5};
// x0 + x1 + x2 <= 1, the lifted cover of 3 x0 + 5 x1 + 4 x2 <= 6 at kHalf.
const Row kCut{{0, 1, 2}, {1, 1, 1}, -DBL_MAX, 1, kFamily};

TEST(KnapsackTree, LiftedCoverOfEachInequalityRow) {
  struct Case {
    const char *name;
    cuttest::ModelRow row;
    std::vector<Row> cuts;
  };
  const std::vector<Case> cases = {
      {"inequality", {{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6}, {kCut}},
      {"equality: never a tree row", {{0, 1, 2}, {3, 5, 4}, 6, 6}, {}},
      {"constant term in the sides", {{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 8, 2}, {kCut}},
      {"weights beyond 2^31", {{0, 1, 2}, {3e9, 5e9, 4e9}, -DBL_MAX, 6e9}, {kCut}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TreeNode node(binaries(3, {c.row}), kHalf);
    std::vector<Row> cuts = node.separate();
    for (Row &r : cuts) r = sorted(r);
    EXPECT_EQ(cuts, c.cuts);
  }
}

// 3 x0 + 3 x1 + 3 x2 <= 5 at (0.8, 0.8, 0): any two items form a cover;
// the point violates x0 + x1 <= 1 by 0.6. The cut found holds at every 0-1
// point of the knapsack and cuts the point off.
TEST(KnapsackTree, IntegralCapacityFindsTheTwoItemCover) {
  const cuttest::ModelRow knapsack{{0, 1, 2}, {3, 3, 3}, -DBL_MAX, 5};
  TreeNode node(binaries(3, {knapsack}), {0.8, 0.8, 0.0});
  const std::vector<Row> cuts = node.separate();
  ASSERT_EQ(cuts.size(), 1u);
  const Row &cut = cuts[0];
  EXPECT_FALSE(cut.holds(node.x)) << cut;
  const std::vector<int> types(3, B);
  const std::vector<double> lo(3, 0.0), up(3, 1.0);
  kctest::forEachBinaryPoint(types, lo.data(), up.data(), [&](const std::vector<double> &p) {
    if (3.0 * (p[0] + p[1] + p[2]) <= 5.0) {
      EXPECT_TRUE(cut.holds(p)) << cut;
    }
  });
}

TEST(KnapsackTree, ComplementedCoverBackInTheVariables) {
  // -3 x0 - 5 x1 - 4 x2 <= -6 reads 3 (1 - x0) + 5 (1 - x1) + 4 (1 - x2) <= 6;
  // at x = 0.5 its cover (1 - x0) + (1 - x1) + (1 - x2) <= 1 is
  // -x0 - x1 - x2 <= -2.
  TreeNode node(binaries(3, {{{0, 1, 2}, {-3, -5, -4}, -DBL_MAX, -6}}), kHalf);
  std::vector<Row> cuts = node.separate();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(sorted(cuts[0]), (Row{{0, 1, 2}, {-1, -1, -1}, -DBL_MAX, -2, kFamily}));
}

// At the root and in the tree, a row with a constant gives what the row
// with the constant moved to its sides gives.
TEST(KnapsackTree, ConstantTermsAtTheRootAndInTheTree) {
  const std::vector<double> x{0.6, 0.6, 0.6, 0.4};
  const cuttest::ModelRow moved{{0, 1, 2, 3}, {3, 5, 4, -2}, -1, 6};
  const cuttest::ModelRow constant{{0, 1, 2, 3}, {3, 5, 4, -2}, 2, 9, 3};
  TreeNode a(binaries(4, {moved}), x);
  TreeNode b(binaries(4, {constant}), x);
  const kctest::RootRun rootA = kctest::runRoot(a.ctx.get());
  const kctest::RootRun rootB = kctest::runRoot(b.ctx.get());
  EXPECT_FALSE(rootA.stored.empty());
  EXPECT_EQ(rootA.stored, rootB.stored);
  const std::vector<Row> cutsA = a.separate();
  EXPECT_FALSE(cutsA.empty());
  EXPECT_EQ(cutsA, b.separate());
}

// The single-row form on one row of a three-row node, with the skip counter
// far from its period: the row's lifted cover, also for an equality row
// (no test of the row's type), and -1 for a row that is no knapsack or does
// not exist.
TEST(KnapsackTree, SingleRowFormSeparatesTheGivenRowAlone) {
  const std::vector<cuttest::ModelRow> rows = {{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6},
                                               {{0, 1, 2}, {3, 5, 4}, 6, 6},
                                               {{0, 1, 2}, {1, 1, 1}, -DBL_MAX, DBL_MAX}};
  const struct {
    int32_t row;
    int rc;
    std::vector<Row> cuts;
  } cases[] = {{0, 0, {kCut}}, {1, 0, {kCut}}, {2, -1, {}}, {3, -1, {}}, {-1, -1, {}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    TreeNode node(binaries(3, rows), kHalf);
    node.ctx->options.mip_skipfactor = 5;
    CUTSresetFamilyStats(node.ctx.get(), &node.stats());
    EXPECT_EQ(CUTSaddKnapsackTreeRow(node.ctx.get(), node.sub->get(), c.row, node.x.data(), node.pool->get()), c.rc);
    std::vector<Row> cuts = kctest::poolRows(node.pool->get());
    for (Row &r : cuts) r = sorted(r);
    EXPECT_EQ(cuts, c.cuts);
    EXPECT_EQ(node.stats().skipCounter, 0);
  }
}

TEST(KnapsackTree, DebugPrintersWriteTheRowAndThePoint) {
  const int32_t vars[] = {0, 12};
  const double coefs[] = {3.0, -5.5};
  const int32_t flags[] = {0, 1};
  const double x[13] = {0.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1.0};
  testing::internal::CaptureStdout();
  CUTSprintKnapsackRow(2, vars, coefs, -1.0, 6.0, flags);
  CUTSprintKnapsackRow(1, vars, coefs, -1.0, 6.0, nullptr);
  CUTSprintKnapsackPoint(2, vars, x);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "    * nnz = 2\n"
            "    * Lower bound =  -1.00000000e+00 <=\n"
            "    + (  3.00000000e+00 * x[  0])  <Flipped=0>\n"
            "    + ( -5.50000000e+00 * x[ 12])  <Flipped=1>\n"
            "    * <= Upper bound =   6.00000000e+00\n"
            "    * nnz = 1\n"
            "    * Lower bound =  -1.00000000e+00 <=\n"
            "    + (  3.00000000e+00 * x[  0])\n"
            "    * <= Upper bound =   6.00000000e+00\n"
            "x[var   0] =  2.500000e-01\n"
            "x[var  12] = -1.000000e+00\n");
}

TEST(KnapsackTree, SkipPeriodFiveRunsOneCallInSix) {
  TreeNode node(binaries(3, {{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6}}), kHalf);
  node.ctx->options.mip_skipfactor = 5;
  CUTSresetFamilyStats(node.ctx.get(), &node.stats());
  std::vector<int> separated;
  for (int call = 1; call <= 12; ++call) {
    if (!node.separate(0).empty()) separated.push_back(call);
  }
  EXPECT_EQ(separated, (std::vector<int>{6, 12}));
  EXPECT_EQ(node.stats().skipPeriod, 5);
  // Force separates at once and restarts the count.
  EXPECT_EQ(node.separate(1).size(), 1u);
  EXPECT_EQ(node.stats().skipCounter, 0);
}

TEST(KnapsackTree, SkipPeriodFollowsTheCallsCuts) {
  TreeNode node(binaries(3, {{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6}}), kHalf);
  ASSERT_EQ(node.ctx->options.mip_skipfactor, -1);
  ASSERT_EQ(node.separate().size(), 1u);
  EXPECT_EQ(node.stats().skipPeriod, CUTScomputeSkipPeriod(node.ctx.get(), node.pool->get(), node.x.data()));
  EXPECT_LT(node.stats().skipPeriod, 32);
  EXPECT_EQ(node.stats().cutsAdded, 1);
  // At a point that violates no cover, no cut: the longest period.
  node.x = {0, 0, 0};
  EXPECT_TRUE(node.separate().empty());
  EXPECT_EQ(node.stats().skipPeriod, 32);
}

// Five items of weight 3 and capacity 10 with the extended cover y0 + ... +
// y4 <= 3. Down-lifting fixes y0 at one (y1 + ... + y4 <= 2 with y0 = 1) and
// needs the best value of y1..y4 within 10 to lift y0 back: at most 3.
struct FiveItems {
  std::vector<int32_t> vars{0, 1, 2, 3, 4};
  std::vector<double> weights{3, 3, 3, 3, 3};
  std::vector<int32_t> flags{0, 0, 0, 0, 0};
  KnapsackRow row{5, vars.data(), weights.data(), flags.data(), 10.0};
  std::vector<int32_t> members{0, 1, 2, 3, 4};
  std::vector<double> coefs{1, 1, 1, 1, 1};
  KnapsackInequality q{5, members.data(), coefs.data(), 3.0};
  std::vector<KnapsackItem> items = std::vector<KnapsackItem>(5);
  std::vector<int32_t> candidates = std::vector<int32_t>(5), marks = std::vector<int32_t>(5);
  std::vector<double> alphas = std::vector<double>(5);
  KnapsackLiftWork work{items.data(), candidates.data(), alphas.data(), marks.data()};
  std::vector<double> x{1, 1, 1, 0.5, 0};
};

TEST(KnapsackLifting, DownLiftingWithoutAResultGivesNoCut) {
  zvtest::ContextFixture ctx;
  {
    FiveItems f;
    ASSERT_EQ(CUTSliftDown(ctx.get(), f.row, f.x.data(), f.q, f.work), 0);
    // The lifted inequality holds at every point of the knapsack.
    const std::vector<int> types(5, B);
    const std::vector<double> lo(5, 0.0), up(5, 1.0);
    Row r{std::vector<int32_t>(f.members.begin(), f.members.begin() + f.q.count),
          std::vector<double>(f.coefs.begin(), f.coefs.begin() + f.q.count), -DBL_MAX, f.q.rhs, kFamily};
    kctest::forEachBinaryPoint(types, lo.data(), up.data(), [&](const std::vector<double> &p) {
      double weight = 0.0;
      for (double v : p) weight += 3.0 * v;
      if (weight <= 10.0) {
        EXPECT_TRUE(r.holds(p)) << r;
      }
    });
  }
  // The solve for y0's coefficient gets no result: y1 + ... + y4 <= 2 would
  // cut off y1 = y2 = y3 = 1, so there is no cut.
  FiveItems f;
  KnapsackSeam noRoom;
  noRoom.stateCapacity = 1;
  f.work.seam = &noRoom;
  EXPECT_EQ(CUTSliftDown(ctx.get(), f.row, f.x.data(), f.q, f.work), -1);
}

TEST(KnapsackWork, SeparationsShareTheAreaOneAtATime) {
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(), binaries(3, {}), {0, 0, 0});
  {
    KnapsackWorkLease alone(ctx.get(), ctx.get(), 3);
    EXPECT_TRUE(alone.ownArea());  // no area in the context
  }
  CUTSallocTreeKnapsackWork(ctx.get());
  ASSERT_NE(ctx->knapsackWork, nullptr);
  EXPECT_EQ(ctx->knapsackWork->n, 3);
  {
    KnapsackWorkLease first(ctx.get(), ctx.get(), 3);
    EXPECT_FALSE(first.ownArea());
    EXPECT_EQ(&first.get(), ctx->knapsackWork);
    KnapsackWorkLease second(ctx.get(), ctx.get(), 3);  // while the first holds it
    EXPECT_TRUE(second.ownArea());
    KnapsackWorkLease larger(ctx.get(), ctx.get(), 4);
    EXPECT_TRUE(larger.ownArea());
  }
  KnapsackWorkLease again(ctx.get(), ctx.get(), 3);
  EXPECT_FALSE(again.ownArea());
}

TEST(KnapsackWork, SameCutsWithAndWithoutTheArea) {
  const cuttest::CutModel model =
      binaries(6, {{{0, 1, 2, 3, 4, 5}, {5, 7, 4, 3, 6, 2}, -DBL_MAX, 14}, {{0, 2, 4}, {3, 5, 4}, -DBL_MAX, 6}});
  const std::vector<double> x{0.8, 0.5, 0.7, 0.9, 0.3, 0.6};
  TreeNode without(model, x);
  TreeNode with(model, x);
  CUTSallocTreeKnapsackWork(with.ctx.get());
  const std::vector<Row> cuts = without.separate();
  EXPECT_FALSE(cuts.empty());
  EXPECT_EQ(with.separate(), cuts);
  EXPECT_FALSE(with.ctx->knapsackWork->busy.load());
}

// Out of memory at each allocation of a separation: -503 leaves the
// separator, the context's area is free again, nothing leaks.
TEST(KnapsackWork, OutOfMemoryReleasesTheArea) {
  constexpr long kMaxAllocations = 100;
  long allowed = 0;
  for (; allowed < kMaxAllocations; ++allowed) {
    SCOPED_TRACE(allowed);
    TreeNode node(binaries(3, {{{0, 1, 2}, {3, 5, 4}, -DBL_MAX, 6}}), kHalf);
    CUTSallocTreeKnapsackWork(node.ctx.get());
    zvtest::OutputCapture quiet(node.ctx.get()), quietNode(node.sub->get());
    int32_t code = 0;
    try {
      zvtest::ForcedAllocationFailure failure(allowed);
      node.separate();
    } catch (const ZvFatalError &e) {
      code = e.code;
    }
    EXPECT_FALSE(node.ctx->knapsackWork->busy.load());
    if (code == 0) break;  // every allocation succeeded
    EXPECT_EQ(code, -503);
  }
  EXPECT_GT(allowed, 3);
  EXPECT_LT(allowed, kMaxAllocations);
}

}  // namespace
