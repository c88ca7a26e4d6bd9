// The node cut driver: which tree separators the options, the method, the
// root flag and force let run (seen in their family records), the driver's
// own node skipping, the order of the knapsack separator, the time limit on
// the row set, and the one move of a solved node's stored cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "cuts/cut_drivers.h"
#include "cuts/family_stats.h"
#include "cuts/gomory_cuts.h"
#include "linalg/timers.h"
#include "relaxation_support.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zerohalf_driver_support.h"
#include "zorvan.h"

namespace {

constexpr int32_t kClassic = 4;     // mip_method of the classic standard branch and bound
constexpr int32_t kTaskEngine = 1;  // mip_method of the task-based branch and bound
constexpr int32_t kUntouched = 7;   // skip counter and period a test leaves in a record
constexpr uint64_t kChecksumMark = 0x5eed;

struct Options {
  int32_t method, knapsack, zerohalf, clique, mir, gomory, liftproject;
};

void apply(ZV_context *ctx, const Options &o) {
  SolverOptions &s = ctx->options;
  s.mip_method = o.method;  // method 4 is not an admitted value yet: written directly
  s.mip_knapsack = o.knapsack;
  s.mip_zerohalf = o.zerohalf;
  s.mip_clique = o.clique;
  s.mip_mir = o.mir;
  s.mip_gomory = o.gomory;
  s.mip_liftproject = o.liftproject;
}

// The records of the separators that work on a node's rows, by letter.
struct Separator {
  char letter;
  int32_t record;
};
const std::vector<Separator> kSeparators = {{'K', CUTS_STATS_KNAPSACK},
                                            {'Z', CUTS_STATS_ZERO_HALF},
                                            {'C', CUTS_STATS_CLIQUE},
                                            {'M', CUTS_STATS_MIR}};

// A node over binaries at 0.5: the triangle x0 + x1, x1 + x2, x0 + x2 <= 1
// (the zero-half cut x0 + x1 + x2 <= 1) and the knapsack 3 x3 + 5 x4 + 4 x5
// <= 6 (the lifted cover x3 + x4 + x5 <= 1).
struct DriverNode {
  static cuttest::CutModel model() {
    return kctest::binaries(6, {{{0, 1}, {1, 1}, -DBL_MAX, 1},
                                {{1, 2}, {1, 1}, -DBL_MAX, 1},
                                {{0, 2}, {1, 1}, -DBL_MAX, 1},
                                {{3, 4, 5}, {3, 5, 4}, -DBL_MAX, 6}});
  }
  DriverNode() : node(model(), std::vector<double>(6, 0.5)) {
    for (const Separator &s : kSeparators) record(s.record) = CUTSfamilyStats{0, 0, 0, 0.0, kUntouched, kUntouched};
    node.ctx->options.debug = 2;  // execution: building a row set refreshes the checksum
    node.ctx->checksumWord = kChecksumMark;
  }
  ~DriverNode() { node.ctx->options.debug = 0; }  // no debug lines from the release
  int generate(int32_t isRoot, int32_t force) {
    return CUTSgenerateAtNode(node.ctx.get(), node.sub->get(), isRoot, node.pool->get(), node.x.data(), nullptr,
                              nullptr, force);
  }
  CUTSfamilyStats &record(int32_t r) { return node.ctx->cutFamilyStats[r]; }
  // The separators that passed their skip protocol (counter back to 0).
  std::string reached() {
    std::string letters;
    for (const Separator &s : kSeparators) {
      if (record(s.record).skipCounter == 0) letters += s.letter;
    }
    return letters;
  }
  bool rowSetBuilt() const { return node.ctx->checksumWord != kChecksumMark; }
  std::vector<int32_t> poolFamilies() const {
    std::vector<int32_t> families;
    for (const kctest::Row &r : kctest::poolRows(node.pool->get())) families.push_back(r.family);
    return families;
  }
  zhtest::TreeNode node;
};

bool satisfies(const cuttest::CutModel &model, const std::vector<double> &p) {
  for (const cuttest::ModelRow &row : model.rows) {
    double activity = 0.0;
    for (size_t k = 0; k < row.vars.size(); ++k) activity += row.coefs[k] * p[row.vars[k]];
    if (activity < row.lo || activity > row.up) return false;
  }
  return true;
}

TEST(NodeCutDriver, SeparatorsThatRunByOptionsMethodRootAndForce) {
  struct Case {
    const char *name;
    Options options;
    int32_t isRoot, force;
    int rc;
    const char *reached;
    bool storedCutsMoved = false;  // gomoryDone and liftProjectDone of the mixed-integer context
    bool endsBeforeRowSet = false;  // 0 from the knapsack cuts of a call that ends early
  };
  const std::vector<Case> cases = {
      {"classic, every tree option", {kClassic, 2, 2, 2, 2, 0, 0}, 0, 0, 0, "KZCM"},
      {"classic, every tree option, forced at the root", {kClassic, 2, 2, 2, 2, 0, 0}, 1, 1, 0, "KZCM"},
      {"classic, every tree option, at the root", {kClassic, 2, 2, 2, 2, 0, 0}, 1, 0, 0, "KZCM"},
      {"task engine, every tree option: zero-half only", {kTaskEngine, 2, 2, 2, 2, 0, 0}, 0, 1, 0, "Z"},
      {"task engine, every tree option, at the root", {kTaskEngine, 2, 2, 2, 2, 0, 0}, 1, 1, 0, "Z"},
      {"task engine, every tree option, not forced", {kTaskEngine, 2, 2, 2, 2, 0, 0}, 0, 0, 0, "Z"},
      {"classic, knapsack alone: its cuts, nothing else to do", {kClassic, 2, 0, 0, 0, 0, 0}, 0, 0, 0, "K", false,
       true},
      {"task engine, knapsack alone", {kTaskEngine, 2, 0, 0, 0, 0, 0}, 0, 1, -1, ""},
      {"every option at 0 or 1, stored cuts moved", {kClassic, 1, 1, 1, 1, 1, 1}, 0, 0, -1, "", true},
      {"Gomory and lift-and-project at 1, stored cuts pending", {kClassic, 1, 1, 1, 1, 1, 1}, 0, 0, 0, ""},
      {"every option at 0", {kClassic, 0, 0, 0, 0, 0, 0}, 0, 0, -1, ""},
      {"classic, clique and rounding", {kClassic, 0, 0, 2, 2, 0, 0}, 0, 0, 0, "CM"},
      {"task engine, clique and rounding: none of them", {kTaskEngine, 0, 0, 2, 2, 0, 0}, 0, 1, 0, ""},
      {"classic, zero-half and clique, rounding 0", {kClassic, 0, 2, 2, 0, 0, 0}, 0, 0, 0, "ZC"},
      {"Gomory cuts asked, none stored", {kClassic, 0, 0, 0, 0, 2, 0}, 0, 0, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DriverNode d;
    apply(d.node.ctx.get(), c.options);
    d.node.ctx->gomoryDone = d.node.ctx->liftProjectDone = c.storedCutsMoved ? 1 : 0;
    EXPECT_EQ(d.generate(c.isRoot, c.force), c.rc);
    EXPECT_EQ(d.reached(), c.reached);
    EXPECT_EQ(d.rowSetBuilt(), c.rc == 0 && !c.endsBeforeRowSet);
  }
}

// A call that ends before the row set answers 0 exactly when the knapsack
// separator put cuts into the pool.
TEST(NodeCutDriver, EarlyEndAnswersByTheKnapsackCutsAdded) {
  struct Case {
    const char *name;
    double x;
    int rc;
    size_t cuts;
  };
  const std::vector<Case> cases = {{"cover violated at 0.5", 0.5, 0, 1}, {"nothing violated at 0", 0.0, -1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DriverNode d;
    std::fill(d.node.x.begin(), d.node.x.end(), c.x);
    apply(d.node.ctx.get(), {kClassic, 2, 0, 0, 0, 0, 0});
    EXPECT_EQ(d.generate(0, 1), c.rc);
    EXPECT_EQ(d.poolFamilies(), std::vector<int32_t>(c.cuts, CUTS_FAMILY_KNAPSACK));
  }
}

TEST(NodeCutDriver, KnapsackCutsComeFirst) {
  DriverNode d;
  apply(d.node.ctx.get(), {kClassic, 2, 2, 0, 0, 0, 0});
  EXPECT_EQ(d.generate(0, 1), 0);
  const std::vector<int32_t> families = d.poolFamilies();
  ASSERT_FALSE(families.empty());
  EXPECT_EQ(families.front(), CUTS_FAMILY_KNAPSACK);
  EXPECT_EQ(families.back(), CUTS_FAMILY_ZERO_HALF);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // Both cut x off and keep every 0-1 point of the model.
  const cuttest::CutModel model = DriverNode::model();
  for (const kctest::Row &r : kctest::poolRows(d.node.pool->get())) {
    EXPECT_FALSE(r.holds(d.node.x)) << r;
    kctest::forEachBinaryPoint(model.types, model.xLo.data(), model.xUp.data(), [&](const std::vector<double> &p) {
      if (satisfies(model, p)) {
        EXPECT_TRUE(r.holds(p)) << r;
      }
    });
  }
}

TEST(NodeCutDriver, DriverSkipsANodeOnlyWithZeroHalfCliqueAndRoundingAllBelowTheirPeriods) {
  struct Case {
    const char *name;
    int32_t mir, force;
    int rc;
    int32_t counter;  // every one of the three counters after the call
  };
  const std::vector<Case> cases = {
      {"all three in the tree: the driver skips", 2, 0, -1, 1},
      {"rounding 0: the separators skip on their own", 0, 0, 0, 1},
      {"forced: everything runs", 2, 1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DriverNode d;
    apply(d.node.ctx.get(), {kClassic, 0, 2, 2, c.mir, 0, 0});
    const std::vector<int32_t> three{CUTS_STATS_ZERO_HALF, CUTS_STATS_CLIQUE, CUTS_STATS_MIR};
    for (int32_t r : three) d.record(r) = CUTSfamilyStats{0, 0, 0, 0.0, 0, 5};
    EXPECT_EQ(d.generate(0, c.force), c.rc);
    EXPECT_EQ(d.rowSetBuilt(), c.rc == 0);
    for (int32_t r : three) {
      const bool mirIdle = r == CUTS_STATS_MIR && c.mir == 0;
      EXPECT_EQ(d.record(r).skipCounter, mirIdle ? 0 : c.counter) << r;
    }
  }
}

TEST(NodeCutDriver, TimeLimitOnTheRowSetRunsNothingAfterIt) {
  DriverNode d;
  apply(d.node.ctx.get(), {kClassic, 2, 2, 2, 2, 2, 0});
  d.node.ctx->options.maxtime = 0.0;
  EXPECT_EQ(d.generate(0, 1), 0);  // the knapsack cut is in the pool
  EXPECT_EQ(d.reached(), "K");  // it runs before the row set
  EXPECT_EQ(d.poolFamilies(), std::vector<int32_t>{CUTS_FAMILY_KNAPSACK});
}

// Every allocation of a driver call may fail: the call then ends with -503
// and leaves nothing allocated behind (the sanitizer build checks leaks).
TEST(NodeCutDriver, OutOfMemoryAtAnyAllocationEndsTheCallCleanly) {
  constexpr long kMaxAllocations = 10000;
  long allowed = 0;
  for (; allowed < kMaxAllocations; ++allowed) {
    DriverNode d;
    apply(d.node.ctx.get(), {kClassic, 2, 2, 2, 2, 0, 0});
    zvtest::OutputCapture quiet(d.node.ctx.get()), quietNode(d.node.sub->get());
    int32_t code = 0;
    try {
      zvtest::ForcedAllocationFailure failure(allowed);
      d.generate(0, 1);
    } catch (const ZvFatalError &e) {
      code = e.code;
    }
    if (code == 0) break;  // every allocation succeeded
    EXPECT_EQ(code, -503);
  }
  EXPECT_GT(allowed, 10);
  EXPECT_LT(allowed, kMaxAllocations);
}

// Replaces the stored cuts of one kind in sub.
void storeCuts(ZV_context *sub, double **rows, double **rhs, int32_t *count, const std::vector<cuttest::DenseCut> &cuts) {
  CUTSallocStoredCuts(sub, rows, rhs, count, static_cast<int32_t>(cuts.size()));
  for (const cuttest::DenseCut &cut : cuts) {
    std::copy(cut.coefs.begin(), cut.coefs.end(), *rows + int64_t{*count} * sub->app_n);
    (*rhs)[(*count)++] = cut.rhs;
  }
}

// Knapsack 23 relaxed at (1, 0.5, 1, 0) with its Gomory cuts stored by the
// solve and, to have one that x violates, the cover x0 + x1 + x2 <= 2 after
// them; its lifted cover x0 + x1 + x2 + x3 <= 2 stored as a lift-and-project
// cut.
TEST(NodeCutDriver, StoredGomoryAndLiftProjectCutsMoveOnce) {
  cuttest::Relaxation r([](ZV_context *zc) { zvtest::buildBinaryKnapsack23(zc); }, cuttest::Solver::DualSimplex);
  ZV_context *ctx = r.parent();
  ZV_context *sub = r.clone();
  sub->gomoryRequest = 1;
  ASSERT_EQ(r.solve(), 0);
  std::vector<double> x = r.x();
  ASSERT_NEAR(x[1], 0.5, 1e-9);
  ASSERT_EQ(sub->gomoryDone, 0);
  std::vector<cuttest::DenseCut> gomory = cuttest::storedCuts(sub->gomoryRows, sub->gomoryRhs, sub->numGomoryCuts, 4);
  ASSERT_FALSE(gomory.empty());
  gomory.push_back({{1, 1, 1, 0}, 2});
  storeCuts(sub, &sub->gomoryRows, &sub->gomoryRhs, &sub->numGomoryCuts, gomory);
  storeCuts(sub, &sub->liftProjectRows, &sub->liftProjectRhs, &sub->numLiftProjectCuts, {{{1, 1, 1, 1}, 2}});
  sub->liftProjectRequest = 1;
  cuttest::setPointValues(ctx, x);
  timerStart(ctx->timers, 23);
  apply(ctx, {kTaskEngine, 0, 0, 0, 0, 2, 1});
  for (int32_t rec : {CUTS_STATS_GOMORY, CUTS_STATS_LIFT_PROJECT}) CUTSresetFamilyStats(ctx, &ctx->cutFamilyStats[rec]);

  cuttest::PoolHolder pool(ctx, 10);
  EXPECT_EQ(CUTSgenerateAtNode(ctx, sub, 0, pool.get(), x.data(), nullptr, nullptr, 1), 0);
  EXPECT_EQ(sub->gomoryDone, 1);
  EXPECT_EQ(sub->liftProjectDone, 1);
  const std::vector<kctest::Row> moved = kctest::poolRows(pool.get());
  ASSERT_GE(moved.size(), 2u);
  EXPECT_EQ(moved.back(), (kctest::Row{{0, 1, 2, 3}, {1, 1, 1, 1}, -DBL_MAX, 2, CUTS_FAMILY_LIFT_PROJECT}));
  EXPECT_EQ(moved[moved.size() - 2], (kctest::Row{{0, 1, 2}, {1, 1, 1}, -DBL_MAX, 2, CUTS_FAMILY_GOMORY}));
  for (size_t k = 0; k + 1 < moved.size(); ++k) {
    EXPECT_EQ(moved[k].family, CUTS_FAMILY_GOMORY);
    EXPECT_TRUE(moved[k].holds({1, 1, 0, 0}, 1e-7)) << moved[k];  // the optimum
    EXPECT_FALSE(moved[k].holds(x)) << moved[k];
  }
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_GOMORY].calls, 1);
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_LIFT_PROJECT].calls, 1);
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_LIFT_PROJECT].cutsAdded, 1);

  EXPECT_EQ(CUTSgenerateAtNode(ctx, sub, 0, pool.get(), x.data(), nullptr, nullptr, 1), 0);
  EXPECT_EQ(kctest::poolRows(pool.get()).size(), moved.size());
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_GOMORY].calls, 1);
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_LIFT_PROJECT].calls, 1);
}

}  // namespace
