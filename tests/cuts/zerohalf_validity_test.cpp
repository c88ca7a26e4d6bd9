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
#include "support/test_support.h"
#include "zerohalf_test_support.h"

namespace {

using zhtest::Row;
using zhtest::System;

// Every cut of the odd-cycle search holds at every integer point of the
// system, its reported violation is Σ coefficient·x* - rhs and above
// 0.0011, and the entry returns the same cuts in the same order.
TEST(ZeroHalfValidity, OddCycleCutsHoldAtEveryIntegerPoint) {
  zvtest::ContextFixture ctx;
  std::mt19937 gen(4101);
  int32_t withCuts = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const int32_t n = std::uniform_int_distribution<int>(2, 4)(gen);
    const int32_t m = std::uniform_int_distribution<int>(2, 6)(gen);
    const System s = zhtest::randomSystem(gen, n, m, trial % 3 == 0);
    const zhtest::Flat flat(s);
    ZEROHALFparitySystem parity;
    ASSERT_EQ(ZEROHALFbuildParitySystem(ctx.get(), flat.ilp(), &parity), 0) << "trial " << trial;
    ZEROHALFcutList list;
    ZEROHALFoddCycleSearch(ctx.get(), parity, flat.ilp(), &list);
    const std::vector<zhtest::Cut> cuts = zhtest::cutsOf(list);
    withCuts += cuts.empty() ? 0 : 1;
    for (const zhtest::Cut &cut : cuts) {
      EXPECT_EQ(zhtest::cutOffPoint(s, cut), "") << "trial " << trial;
      EXPECT_NEAR(zhtest::cutExcess(cut, s.point), cut.violation, 1e-9);
      EXPECT_GT(cut.violation, kZhMinViolation);
    }
    std::vector<zhtest::Cut> returned;
    const int result = zhtest::separate(ctx.get(), s, &returned);
    EXPECT_EQ(result, cuts.empty() ? 0 : 1);
    EXPECT_EQ(returned, cuts);
  }
  EXPECT_GT(withCuts, 60);  // the systems do exercise the search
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

}  // namespace
