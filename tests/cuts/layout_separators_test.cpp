// The clique and mixed-integer rounding separators: the root clique
// candidates, the variable classes, the rows the tree frame selects and lays
// out, and the skip protocol and periods both tree separators keep in their
// records.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "cuts/clique_cuts.h"
#include "cuts/cut_layout.h"
#include "cuts/family_stats.h"
#include "cuts/layout_tree_separator.h"
#include "cuts/mir_cuts.h"
#include "support/test_support.h"
#include "zerohalf_driver_support.h"
#include "zorvan.h"

namespace {

using kctest::Row;

constexpr int B = ZVL_VARTYPE_BINARY;
constexpr int I = ZVL_VARTYPE_INTEGER;
constexpr int C = ZVL_VARTYPE_CONTINUOUS;
// Number of calls skipped after a run, so a run at call 1 is followed by one at 1 + 32 + 1 = 34.
constexpr int32_t kIdlePeriod = 32;

TEST(CliqueRoot, CandidatesAreLinearRowsOverIntegerVariables) {
  struct Case {
    const char *name;
    cuttest::CutModel model;
    double maxtime;
    int rc;
    int32_t candidates;
  };
  // The third column's type differs between the cases: continuous y makes this row no candidate,
  // integer z makes it one.
  const cuttest::ModelRow withY{{0, 1, 2}, {1, 1, 1}, -DBL_MAX, 1};
  const cuttest::ModelRow pair{{0, 1}, {1, 1}, -DBL_MAX, 1};
  const std::vector<Case> cases = {
      {"no constraints", {{0, 0}, {1, 1}, {B, B}, {}}, 1e8, -1, 0},
      {"x1 + x2 + y <= 1, y continuous", {{0, 0, 0}, {1, 1, 1}, {B, B, C}, {withY}}, 1e8, 0, 0},
      {"x1 + x2 + z <= 1, z integer in [0, 1]", {{0, 0, 0}, {1, 1, 1}, {B, B, I}, {withY}}, 1e8, 0, 1},
      {"two rows, one with y", {{0, 0, 0}, {1, 1, 1}, {B, B, C}, {withY, pair}}, 1e8, 0, 1},
      {"general integers in both rows", {{0, 0, 0}, {3, 3, 3}, {I, I, I}, {withY, pair}}, 1e8, 0, 2},
      {"time limit reached", {{0, 0, 0}, {1, 1, 1}, {B, B, I}, {withY, pair}}, 0.0, -1, 0},
  };
  // A continuous variable bars only its own row: with y present, withY and pair together still
  // give one candidate. The integers in [0, 3] show that candidates need not be binary, and a time
  // limit of 0 ends with -1 and no candidates, although both rows would qualify.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture ctx;
    // The point is all zeros, where x1 + x2 <= 1 holds with slack 1, so even the cases with
    // candidates are expected to store no row.
    kctest::prepareModel(ctx.get(), c.model, std::vector<double>(c.model.xLo.size(), 0.0));
    ctx->options.maxtime = c.maxtime;
    // -7 and the -1 values below are markers that no result uses: both counts must be written even
    // when the call returns -1, while the record may stay untouched.
    ctx->cutFamilyStats[CUTS_STATS_CLIQUE].cutsAtRoot = -7;
    kctest::StoreHolder store(ctx.get());
    int32_t candidates = -1;
    int32_t rows = -1;
    EXPECT_EQ(CUTSaddClique(ctx.get(), ctx->app_jac, 0, nullptr, store.get(), &candidates, &rows), c.rc);
    EXPECT_EQ(candidates, c.candidates);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(kctest::storeRows(store.get()).empty());
    // A run that got through records its (empty) root count.
    EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_CLIQUE].cutsAtRoot, c.candidates > 0 ? 0 : -7);
  }
}

TEST(LayoutSeparators, VariableClasses) {
  const std::vector<int32_t> types{B, I, I, I, C, C};
  const std::vector<double> lo{0, 0, 0, -1, 0, -5};
  const std::vector<double> up{1, 1, 3, 1, 1, 5};
  std::vector<int32_t> classes(types.size());
  // With the flag true an integer variable in [0, 1] counts as binary. Both bounds matter: [0, 3]
  // and [-1, 1] stay in class 0. Continuous variables are -1 whatever their bounds.
  CUTSvariableClasses(6, types.data(), lo.data(), up.data(), true, classes.data());
  EXPECT_EQ(classes, (std::vector<int32_t>{1, 1, 0, 0, -1, -1}));  // the clique classes
  CUTSvariableClasses(6, types.data(), lo.data(), up.data(), false, classes.data());
  EXPECT_EQ(classes, (std::vector<int32_t>{1, 0, 0, 0, -1, -1}));  // the rounding classes: type - 1
}

// A node over binaries x0, x1, x2 and a continuous x3 in [0, 2].
struct LayoutNode {
  // The one model row x0 + x1 <= 1 is tight at the node's point (0.5, 0.5, 0.25, 1).
  LayoutNode()
      : node({{0, 0, 0, 0}, {1, 1, 1, 2}, {B, B, B, C}, {{{0, 1}, {1, 1}, -DBL_MAX, 1}}}, {0.5, 0.5, 0.25, 1}) {}
  // The rows laid out from a set of the given rows.
  CUTScutSet &layOut(const std::vector<Row> &rows, bool cliqueRows) {
    zhtest::fillRowSet(node.sub->get(), &set.set, rows);
    CUTSlayOutTreeRows(node.ctx.get(), node.sub->get(), set.set, node.x.data(), cliqueRows, &layout.set);
    // The reference points into this node's own layout member, so it is valid only as long as the
    // LayoutNode lives.
    return layout.set;
  }
  zhtest::TreeNode node;
  CUTSrowSetOwner set;
  CUTScutSetOwner layout;
};

Row row(std::vector<int32_t> cols, std::vector<double> coefs, double lo, double up) {
  return Row{std::move(cols), std::move(coefs), lo, up, 0};
}

// Cut k of a layout as a row.
Row laidOut(const CUTScutSet &set, int32_t k) {
  // Entries of cut k fill nnz[k] places from start[k]. A laid-out cut has just a right-hand side,
  // so the lower side is filled in as -DBL_MAX.
  const int64_t s = set.start[k];
  return Row{std::vector<int32_t>(set.cols + s, set.cols + s + set.nnz[k]),
             std::vector<double>(set.coefs + s, set.coefs + s + set.nnz[k]), -DBL_MAX, set.rhs[k], 0};
}

// Activities at x decide rows 3, 5 and 6: row 3 gives 1 + 1.5 + 1 = 3.5 <= 4 and is kept, row 5
// gives 1 > 0.5 and is dropped, row 6 gives -1 <= -0.5 and is kept.
TEST(LayoutSeparators, RowsTheTreeFrameSelectsAndLaysOut) {
  // x = (0.5, 0.5, 0.25, 1).
  const std::vector<Row> rows = {
      row({0, 1}, {1, 1}, -1e20, 1),            // 0: both
      row({0, 1}, {-1, -1}, -1, 1e20),          // 1: no finite upper side: never
      row({0, 1, 2}, {1, 0, 1}, -1e20, 1),      // 2: both, laid out without the zero
      row({0, 1, 2}, {2, 3, 4}, -1e20, 4),      // 3: rounding only (upper side above 1)
      row({2}, {1}, -1e20, 1),                  // 4: rounding only (one entry)
      row({0, 1}, {1, 1}, -1e20, 0.5),          // 5: violated at x: never
      row({0, 1}, {-1, -1}, -1e20, -0.5),       // 6: both (|up| <= 1)
      row({}, {}, -1e20, 1),                    // 7: empty: never
  };
  struct Case {
    bool cliqueRows;
    std::vector<int32_t> selected;
  };
  for (const Case &c : {Case{true, {0, 2, 6}}, Case{false, {0, 2, 3, 4, 6}}}) {
    SCOPED_TRACE(c.cliqueRows ? "clique" : "rounding");
    LayoutNode node;
    const CUTScutSet &set = node.layOut(rows, c.cliqueRows);
    ASSERT_EQ(set.numCuts, static_cast<int32_t>(c.selected.size()));
    // Cuts are packed without gaps, and the dropped zero of row 2 takes no place: the rounding
    // layout has 2, 2, 3, 1 and 2 entries, so its starts are 0, 2, 4, 7 and 8.
    int64_t start = 0;
    for (int32_t k = 0; k < set.numCuts; ++k) {
      const int32_t r = c.selected[k];
      Row expected = rows[r];
      // The input's -1e20 does not survive the layout; laidOut reports -DBL_MAX for each cut.
      expected.lo = -DBL_MAX;
      if (r == 2) expected = row({0, 2}, {1, 1}, -DBL_MAX, 1);
      EXPECT_EQ(laidOut(set, k), expected) << "row " << r;
      EXPECT_EQ(set.flags[k], 'L');
      EXPECT_EQ(set.start[k], start);
      start += set.nnz[k];
    }
    // The layout also carries the node's variable bounds, lower in work[0] and upper in work[1],
    // one per variable.
    EXPECT_EQ(std::vector<double>(set.work[0], set.work[0] + 4), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<double>(set.work[1], set.work[1] + 4), (std::vector<double>{1, 1, 1, 2}));
  }
}

TEST(LayoutSeparators, OnlyTheLastTwoThousandAppendedRowsAreSelected) {
  LayoutNode node;  // one model row
  // Equal rows are not merged, so the count shows the limit alone: of 2501 rows the model row and
  // 2000 appended ones remain.
  const std::vector<Row> rows(1 + 2500, row({0, 1}, {1, 1}, -1e20, 1));
  EXPECT_EQ(node.layOut(rows, false).numCuts, 1 + 2000);
}

// The tree separators with their records.
struct TreeSeparator {
  const char *name;
  int (*separate)(ZV_context *, ZV_context *, const double[], const double[], void *, CUTSpool *, CUTSrowSet *,
                  int32_t);
  // Index of this separator's entry in cutFamilyStats, which is how the tests reach its counters.
  int32_t record;
};
const std::vector<TreeSeparator> kSeparators = {{"clique", CUTSaddCliqueTree, CUTS_STATS_CLIQUE},
                                                {"rounding", CUTSaddMirTree, CUTS_STATS_MIR}};

struct SeparatorRun {
  explicit SeparatorRun(const TreeSeparator &s) : separator(s) {
    node.node.buildModelRows(&node.set.set);
    // The set must hold rows, since an empty one takes a different path that counts no call.
    EXPECT_GT(node.set.set.numRows, 0);
  }
  // Without a set the node's own model rows are used. The return value must be 0 for a skipped
  // call as well as for a run.
  void call(int32_t force, CUTSrowSet *set = nullptr) {
    zhtest::TreeNode &n = node.node;
    EXPECT_EQ(separator.separate(n.ctx.get(), n.sub->get(), n.x.data(), nullptr, nullptr, n.pool->get(),
                                 set != nullptr ? set : &node.set.set, force),
              0);
  }
  // The record belongs to the parent context, not to the subproblem; it is returned by reference
  // so that tests can preset it.
  CUTSfamilyStats &stats() { return node.node.ctx->cutFamilyStats[separator.record]; }
  TreeSeparator separator;
  LayoutNode node;
};

TEST(LayoutSeparators, DefaultSkippingRunsTheFirstCallThenOneInThirtyThree) {
  for (const TreeSeparator &s : kSeparators) {
    SCOPED_TRACE(s.name);
    SeparatorRun run(s);
    ASSERT_EQ(run.node.node.ctx->options.mip_skipfactor, -1);
    CUTSresetFamilyStats(run.node.node.ctx.get(), &run.stats());
    std::vector<int> ran;
    for (int call = 1; call <= 67; ++call) {
      // A skipped call also returns 0, so only a rise of the call count tells that the separator
      // ran.
      const int32_t before = run.stats().calls;
      run.call(0);
      if (run.stats().calls > before) ran.push_back(call);
      EXPECT_EQ(run.stats().skipPeriod, kIdlePeriod);
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 34, 67}));
    // The three runs add no cut, so the period checked above is the one kept by runs without
    // success.
    EXPECT_EQ(poolGetNumCuts(run.node.node.pool->get()), 0);
  }
}

TEST(LayoutSeparators, ForceRunsAndResetsTheCounterAnEmptySetOnlySetsThePeriod) {
  for (const TreeSeparator &s : kSeparators) {
    SCOPED_TRACE(s.name);
    SeparatorRun run(s);
    run.stats() = CUTSfamilyStats{0, 0, 0, 0.0, 5, 9};
    run.call(1);
    EXPECT_EQ(run.stats().calls, 1);
    EXPECT_EQ(run.stats().skipCounter, 0);
    EXPECT_EQ(run.stats().skipPeriod, kIdlePeriod);

    // An empty row set: no call counted, the idle period under automatic
    // skipping, the fixed period left as it is otherwise.
    CUTSrowSetOwner empty;
    // A value other than 32 shows that the empty set itself writes the idle period.
    run.stats().skipPeriod = 3;
    run.call(1, &empty.set);
    EXPECT_EQ(run.stats().calls, 1);
    EXPECT_EQ(run.stats().skipPeriod, kIdlePeriod);
    run.node.node.ctx->options.mip_skipfactor = 3;
    run.stats().skipPeriod = 3;
    run.call(1, &empty.set);
    // Only this second call has rows, so the count goes from 1 to 2, and the fixed period of 3
    // outlasts a real run too.
    run.call(1);
    EXPECT_EQ(run.stats().calls, 2);
    EXPECT_EQ(run.stats().skipPeriod, 3);
  }
}

}  // namespace
