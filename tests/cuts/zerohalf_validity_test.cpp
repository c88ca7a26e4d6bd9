// Zero-half cuts never cut off an integer point: seeded random pure integer
// systems checked by enumeration; numbers that leave 32 bits, a system far
// beyond the graph's size limits, and allocation failures.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "context/fatal_error.h"
#include "cuts/zerohalf_combination.h"
#include "cuts/zerohalf_graph.h"
#include "cuts/zerohalf_odd_cycles.h"
#include "cuts/zerohalf_tabu_search.h"
#include "support/test_support.h"
#include "zerohalf_driver_support.h"
#include "zerohalf_test_support.h"

namespace {

using zhtest::Row;
using zhtest::System;

// The random system of a trial: 2 to 4 columns, 2 to 6 rows, the point
// inside the system in every third trial, else at a vertex.
System trialSystem(std::mt19937 &gen, int trial) {
  const int32_t n = std::uniform_int_distribution<int>(2, 4)(gen);
  const int32_t m = std::uniform_int_distribution<int>(2, 6)(gen);
  return zhtest::randomSystem(gen, n, m, trial % 3 == 0);
}

// Every cut of either search, each run on its own, holds at every integer
// point of the system, and its reported violation is above 0.0011: for the
// odd-cycle search Σ coefficient·x* - rhs, for the tabu search the expected
// one, within 1e-4 of it. The entry returns the odd-cycle cuts, or the tabu
// search's when there are none, in list order.
TEST(ZeroHalfValidity, CutsOfBothSearchesHoldAtEveryIntegerPoint) {
  zvtest::ContextFixture ctx;
  std::mt19937 gen(4101);
  int32_t withCycleCuts = 0;
  int32_t withTabuCuts = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const System s = trialSystem(gen, trial);
    const zhtest::Flat flat(s);
    ZEROHALFparitySystem parity;
    ASSERT_EQ(ZEROHALFbuildParitySystem(ctx.get(), flat.ilp(), &parity), 0) << "trial " << trial;
    ZEROHALFcutList cycleList;
    ZEROHALFoddCycleSearch(ctx.get(), parity, flat.ilp(), &cycleList);
    ZEROHALFcutList tabuList;
    ZEROHALFtabuSearch(ctx.get(), parity, flat.ilp(), &tabuList);
    const std::vector<zhtest::Cut> cycleCuts = zhtest::cutsOf(cycleList);
    const std::vector<zhtest::Cut> tabuCuts = zhtest::cutsOf(tabuList);
    withCycleCuts += cycleCuts.empty() ? 0 : 1;
    withTabuCuts += tabuCuts.empty() ? 0 : 1;
    for (const std::vector<zhtest::Cut> *cuts : {&cycleCuts, &tabuCuts}) {
      const double agreement = cuts == &cycleCuts ? 1e-9 : 1e-4;
      for (const zhtest::Cut &cut : *cuts) {
        EXPECT_EQ(zhtest::cutOffPoint(s, cut), "") << "trial " << trial;
        EXPECT_NEAR(zhtest::cutExcess(cut, s.point), cut.violation, agreement) << "trial " << trial;
        EXPECT_GT(cut.violation, kZhMinViolation);
      }
    }
    const std::vector<zhtest::Cut> &expected = cycleCuts.empty() || parity.nonzeros == 0 ? tabuCuts : cycleCuts;
    std::vector<zhtest::Cut> returned;
    const int result = zhtest::separate(ctx.get(), s, &returned);
    if (parity.nonzeros == 0) {
      EXPECT_EQ(result, 0);
      continue;
    }
    EXPECT_EQ(result, expected.empty() ? 0 : 1);
    EXPECT_EQ(returned, expected);
  }
  EXPECT_GT(withCycleCuts, 40);  // the systems do exercise both searches
  EXPECT_GT(withTabuCuts, 40);
}

// Both drivers on the same kind of systems, built as models: every row the
// root driver stores and every cut the tree driver puts into the pool at
// the system's point holds at every integer point of the system.
TEST(ZeroHalfValidity, RowsAndCutsOfBothDriversHoldAtEveryIntegerPoint) {
  std::mt19937 gen(4102);
  int32_t rootRows = 0;
  int32_t treeCuts = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const System s = trialSystem(gen, trial);
    zhtest::TreeNode node(zhtest::modelOf(s), s.point);
    for (const kctest::Row &row : zhtest::runRoot(node.ctx.get()).stored) {
      EXPECT_EQ(zhtest::cutOffPoint(s, zhtest::cutOf(row)), "") << "trial " << trial << ": " << row;
      ++rootRows;
    }
    cuttest::RowSetHolder rows;
    node.buildModelRows(&rows.set);
    for (const kctest::Row &row : node.separate(&rows.set)) {
      EXPECT_EQ(zhtest::cutOffPoint(s, zhtest::cutOf(row)), "") << "trial " << trial << ": " << row;
      EXPECT_GT(row.activity(s.point), row.up + kZhMinViolation - 1e-9);
      ++treeCuts;
    }
  }
  EXPECT_GT(rootRows, 40);  // the systems do exercise both drivers
  EXPECT_GT(treeCuts, 40);
}

// The triangle x2 + x3 <= 1, x3 + x4 <= 1, x2 + x4 <= 1 at x* = 0.5 with
// c x0 - c x1 added to every row (x0* = x1*): its cut has coefficients
// 3c/2 on x0 and x1. For c = 2^31 - 2 they leave 32 bits and the cut is not
// made (wrapped to 32 bits it would cut off the point x1 = 1, others 0); for
// c = 6 it is 9 x0 - 9 x1 + x2 + x3 + x4 <= 1.
System triangleWithLargeColumns(int32_t c) {
  return System{{0, 0, 0, 0, 0},
                {1, 1, 1, 1, 1},
                {Row{{0, 1, 2, 3}, {c, -c, 1, 1}, 'L', 1}, Row{{0, 1, 3, 4}, {c, -c, 1, 1}, 'L', 1},
                 Row{{0, 1, 2, 4}, {c, -c, 1, 1}, 'L', 1}},
                {0.5, 0.5, 0.5, 0.5, 0.5}};
}

TEST(ZeroHalfValidity, CutsWhoseNumbersLeave32BitsAreNotMade) {
  zvtest::ContextFixture ctx;
  const int32_t rows[] = {0, 1, 2};
  for (const int32_t c : {INT32_MAX - 1, 6}) {
    SCOPED_TRACE(c);
    const System s = triangleWithLargeColumns(c);
    const zhtest::Flat flat(s);
    ZEROHALFparitySystem parity;
    ASSERT_EQ(ZEROHALFbuildParitySystem(ctx.get(), flat.ilp(), &parity), 0);
    ZEROHALFworkRow work;
    ZEROHALFworkRowInit(ctx.get(), 5, &work);
    ASSERT_EQ(ZEROHALFcombineRows(3, rows, 1, parity, flat.ilp(), &work), 1);
    EXPECT_EQ(work.coef[0], 3 * int64_t{c});
    double expected = 0.0;
    const int finished = ZEROHALFfinishCut(ctx.get(), &work, 1, parity, flat.ilp(), &expected);
    ZEROHALFcutList list;
    ZEROHALFoddCycleSearch(ctx.get(), parity, flat.ilp(), &list);
    if (c == 6) {
      EXPECT_EQ(finished, 1);
      EXPECT_EQ(std::vector<int32_t>(work.cutCoefs.data(), work.cutCoefs.data() + work.cutNnz),
                (std::vector<int32_t>{9, -9, 1, 1, 1}));
      EXPECT_EQ(work.cutRhs, 1);
      EXPECT_EQ(list.count, 1);
    } else {
      EXPECT_EQ(finished, 0);
      EXPECT_EQ(list.count, 0);
    }
    std::vector<zhtest::Cut> cuts;
    zhtest::separate(ctx.get(), s, &cuts);
    for (const zhtest::Cut &cut : cuts) EXPECT_EQ(zhtest::cutOffPoint(s, cut), "");
  }
}

// Bounds at +-1e9 stand for none: x - 2y <= -1 at x* = 1e9 - 0.5 with x
// unbounded above must not be weakened with x <= 1e9 (that would give
// x - y <= 499999999, which cuts off x = 1e9 + 1, y = 5e8 + 1).
TEST(ZeroHalfValidity, BoundsAtTheInfiniteValueAreNeverUsed) {
  zvtest::ContextFixture ctx;
  const System s{{0, 0},
                 {kZhInfiniteBound, kZhInfiniteBound},
                 {Row{{0, 1}, {1, -2}, 'L', -1}},
                 {kZhInfiniteBound - 0.5, kZhInfiniteBound / 2 + 0.25}};
  const zhtest::Flat flat(s);
  ZEROHALFparitySystem parity;
  ASSERT_EQ(ZEROHALFbuildParitySystem(ctx.get(), flat.ilp(), &parity), 0);
  EXPECT_EQ(parity.columnFixed[0], 0);
  EXPECT_EQ(parity.weakeningClass[0], ZH_CLASS_NONE);
  std::vector<zhtest::Cut> cuts;
  zhtest::separate(ctx.get(), s, &cuts);
  const std::vector<int64_t> feasible{kZhInfiniteBound + 1, kZhInfiniteBound / 2 + 1};
  for (const zhtest::Cut &cut : cuts) {
    int64_t activity = 0;
    for (size_t k = 0; k < cut.cols.size(); ++k) activity += int64_t{cut.coefs[k]} * feasible[cut.cols[k]];
    EXPECT_LE(activity, cut.rhs);
  }
  // A column at x* = 1e9 with no upper bound is not fixed there either.
  const System atInfinity{{0}, {kZhInfiniteBound}, {Row{{0}, {1}, 'G', 1}}, {double{kZhInfiniteBound}}};
  const zhtest::Flat flatAt(atInfinity);
  ZEROHALFparitySystem parityAt;
  ASSERT_EQ(ZEROHALFbuildParitySystem(ctx.get(), flatAt.ilp(), &parityAt), 0);
  EXPECT_EQ(parityAt.columnFixed[0], 0);
}

// 100,000 unfixed columns: beyond the graph's node limit the odd-cycle
// search gives nothing, and the call returns cleanly with little memory.
TEST(ZeroHalfValidity, HundredThousandUnfixedColumnsReturnCleanly) {
  zvtest::ContextFixture ctx;
  constexpr int32_t n = 100000;
  System s;
  s.lower.assign(n, 0);
  s.upper.assign(n, 1);
  s.point.assign(n, 0.5);
  for (int32_t i = 0; i + 1 < n; i += 2) s.rows.push_back(Row{{i, i + 1}, {1, 1}, 'L', 1});
  s.rows.push_back(Row{{0, 2, 4}, {1, 1, 1}, 'L', 2});
  const zhtest::Flat flat(s);
  ZEROHALFparitySystem parity;
  ASSERT_EQ(ZEROHALFbuildParitySystem(ctx.get(), flat.ilp(), &parity), 0);
  ZEROHALFsepGraph graph;
  EXPECT_EQ(ZEROHALFbuildSepGraph(ctx.get(), parity, flat.ilp(), &graph), 1);
  EXPECT_EQ(graph.edges, 0);
  std::vector<zhtest::Cut> cuts;
  const int result = zhtest::separate(ctx.get(), s, &cuts);
  EXPECT_TRUE(result == 0 || result == 1);
  for (const zhtest::Cut &cut : cuts) EXPECT_GT(zhtest::cutExcess(cut, s.point), kZhMinViolation - 1e-9);
}

// An allocation failure anywhere in a call leaves by the fatal error,
// releases everything the call made (the sanitizer build checks for leaks)
// and hands over no partly filled result.
TEST(ZeroHalfValidity, AllocationFailuresReleaseEverything) {
  zvtest::ContextFixture ctx;
  ctx->options.outlev = 0;  // no out-of-memory lines
  const System s = [] {
    System c;
    for (int32_t k = 0; k < 4; ++k) {
      c.lower.insert(c.lower.end(), {0, 0});
      c.upper.insert(c.upper.end(), {1, 3});
      c.point.insert(c.point.end(), {0.7, 0.55});
      c.rows.push_back(Row{{2 * k, 2 * k + 1}, {1, 2}, 'L', 2});
    }
    return c;
  }();
  const zhtest::Flat flat(s);
  const ZEROHALFilp &ilp = flat.ilp();
  int failures = 0;
  for (long allowed = 0; allowed < 200; ++allowed) {
    ZEROHALFcuts out;
    ZEROHALFcutsInit(&out);
    try {
      zvtest::ForcedAllocationFailure failing(allowed);
      EXPECT_EQ(ZEROHALFseparate(ctx.get(), ilp.rows, ilp.columns, ilp.nonzeros, ilp.rowStart, ilp.rowLength,
                                 ilp.colIndex, ilp.coef, ilp.lower, ilp.upper, ilp.rhs, ilp.sense, ilp.point, 0, &out),
                1);
      EXPECT_EQ(out.numCuts, 4);
      ZEROHALFcutsFree(&out);
      break;
    } catch (const ZvFatalError &e) {
      EXPECT_EQ(e.code, -503);
      EXPECT_EQ(out.start, nullptr);  // nothing handed over
      EXPECT_EQ(out.cols, nullptr);
      ++failures;
    }
  }
  EXPECT_GT(failures, 10);
  ctx->returnCode = 0;
  ctx->solveState = 0;
}

// The same for both drivers: a failure in either leaves by the fatal error
// with nothing of the call's own left behind, until the call goes through.
TEST(ZeroHalfValidity, AllocationFailuresInTheDriversReleaseEverything) {
  cuttest::CutModel model = kctest::binaries(4, {});
  for (int32_t k = 0; k < 4; ++k) model.rows.push_back({{k, (k + 1) % 4}, {2, 2}, -DBL_MAX, 3});
  for (const std::vector<int> &pair : {std::vector<int>{0, 1}, {1, 2}, {0, 2}}) {
    model.rows.push_back({pair, {1, 1}, -DBL_MAX, 1});  // a triangle, cut at 0.5
  }
  zhtest::TreeNode node(model, {0.5, 0.5, 0.5, 0.5});
  node.ctx->options.outlev = 0;
  node.sub->get()->options.outlev = 0;
  cuttest::RowSetHolder rows;
  node.buildModelRows(&rows.set);
  for (const bool root : {true, false}) {
    SCOPED_TRACE(root ? "root" : "tree");
    int failures = 0;
    for (long allowed = 0; allowed < 400; ++allowed) {
      kctest::StoreHolder store(node.ctx.get());
      try {
        zvtest::ForcedAllocationFailure failing(allowed);
        if (root) {
          EXPECT_EQ(zhtest::runRoot(node.ctx.get(), store.get()).derived, 4);
        } else {
          EXPECT_FALSE(node.separate(&rows.set).empty());
        }
        break;
      } catch (const ZvFatalError &e) {
        EXPECT_EQ(e.code, -503);
        ++failures;
      }
    }
    EXPECT_GT(failures, 3);
  }
  for (ZV_context *zc : {node.ctx.get(), node.sub->get()}) {
    zc->returnCode = 0;
    zc->solveState = 0;
  }
}

}  // namespace
