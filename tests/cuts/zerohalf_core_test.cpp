// The zero-half core: the parity system, the best weakening, the finishing
// step and the entry's outcomes.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "cuts/zerohalf_combination.h"
#include "cuts/zerohalf_weakening.h"
#include "support/test_support.h"
#include "zerohalf_test_support.h"

namespace {

using zhtest::Row;
using zhtest::System;

// The members must stay in this order. The initialiser of status runs the build, which reads flat
// and writes into parity, so both have to be constructed before it. Flat also has to live as long
// as the views that ilp() hands out.
struct Built {
  explicit Built(ZV_context *zc, const System &s) : flat(s), status(ZEROHALFbuildParitySystem(zc, flat.ilp(), &parity)) {}
  zhtest::Flat flat;
  ZEROHALFparitySystem parity;
  int status;
};

// A system is written as lower bounds, upper bounds, rows and the point x*; a row is its columns,
// coefficients, sense and right-hand side. The check gets the built system and judges its status
// itself, since one case expects 1.
struct CoreCase {
  const char *name;
  System system;
  std::function<void(ZV_context *, Built &)> check;
};

TEST(ZeroHalfCore, CasesOfTheParitySystemWeakeningAndFinish) {
  zvtest::ContextFixture ctx;
  const std::vector<CoreCase> cases = {
      {"odd coefficients only on fixed columns: the row is deleted",
       {{0, 0}, {1, 3}, {{{0, 1}, {1, 2}, 'L', 4}}, {1.0, 1.5}},
       [](ZV_context *, Built &b) {
         EXPECT_EQ(b.status, 0);
         // x0 has the only odd coefficient and sits at its upper bound 1, while the 2 on x1 is
         // even, so no odd entry is left in the row.
         EXPECT_EQ(b.parity.rowLength[0], 0);
         EXPECT_EQ(b.parity.rowDeleted[0], 1);
         EXPECT_EQ(b.parity.nonzeros, 0);
       }},
      {"a column fixed at an odd bound flips the rhs parity, one at an even bound does not",
       {{0, 2, 0, 0}, {1, 3, 3, 1}, {{{0, 2}, {1, 1}, 'L', 4}, {{1, 3}, {1, -1}, 'L', 2}}, {1.0, 2.0, 2.5, 0.5}},
       [](ZV_context *, Built &b) {
         EXPECT_EQ(b.parity.rhsParity[0], 1);  // rhs 4, x0 fixed at 1
         EXPECT_EQ(b.parity.rhsParity[1], 0);  // rhs 2, x1 fixed at 2
         // One free odd column remains in each row, x2 in the first and x3 in the second, so
         // neither row is empty and both stay.
         EXPECT_EQ(b.parity.rowLength[0], 1);
         EXPECT_EQ(b.parity.rowDeleted[0] + b.parity.rowDeleted[1], 0);
       }},
      {"identical parity rows: the larger slack goes, the earlier on equal slacks",
       {{0, 0, 0},
        {1, 1, 1},
        {{{0, 1}, {1, 1}, 'L', 1}, {{0, 1, 2}, {1, 1, 2}, 'L', 1}, {{0, 1}, {3, 3}, 'L', 3}},
        {0.5, 0.3, 0.0}},
       [](ZV_context *, Built &b) {
         // At (0.5, 0.3, 0) the first two rows both have activity 0.8 against 1. Their parity rows
         // agree because the coefficient 2 on x2 is even.
         EXPECT_DOUBLE_EQ(b.parity.slack[0], 0.2);
         EXPECT_DOUBLE_EQ(b.parity.slack[1], 0.2);
         EXPECT_EQ(b.parity.rowDeleted[0], 1);
         EXPECT_EQ(b.parity.rowDeleted[1], 0);
         // The comparison uses the undivided slack. With the divided one this row would tie at 0.2
         // instead of losing clearly.
         EXPECT_EQ(b.parity.rowDeleted[2], 1);  // gcd 3: x0 + x1 <= 1 with slack 0.6 (undivided)
         EXPECT_EQ(b.parity.gcd[2], 3);
       }},
      {"x* = l + 0.5 with u = l + 1: class 2 with the bound of each parity",
       {{2, -3}, {3, -2}, {{{0, 1}, {1, 1}, 'L', 5}}, {2.5, -2.5}},
       [](ZV_context *, Built &b) {
         // The two bounds of a unit interval differ in parity, so either parity of the right-hand
         // side can be reached, at a loss of 0.5 for each. The negative column checks that parity
         // is also read correctly below zero.
         for (int32_t j : {0, 1}) {
           EXPECT_EQ(b.parity.weakeningClass[j], ZH_CLASS_BOTH);
           EXPECT_DOUBLE_EQ(b.parity.evenLoss[j], 0.5);
           EXPECT_DOUBLE_EQ(b.parity.oddLoss[j], 0.5);
           EXPECT_DOUBLE_EQ(b.parity.minLoss[j], 0.5);
         }
         EXPECT_EQ(b.parity.evenSide[0], kZhLowerSide);  // l = 2 is even
         EXPECT_EQ(b.parity.oddSide[0], kZhUpperSide);
         EXPECT_EQ(b.parity.evenSide[1], kZhUpperSide);  // u = -2 is even
         EXPECT_EQ(b.parity.oddSide[1], kZhLowerSide);
       }},
      {"a column of class -1 makes the weakening -1, also without the cut-off",
       {{0, -3}, {1, 4}, {{{0, 1}, {1, 1}, 'L', 2}}, {0.5, 0.5}},
       [](ZV_context *zc, Built &b) {
         // Both bounds of x1, -3 and 4, lie 3.5 away from x* = 0.5.
         EXPECT_EQ(b.parity.weakeningClass[1], ZH_CLASS_NONE);
         const int32_t cols[] = {0, 1};
         double even = 0.0, odd = 0.0;
         ZEROHALFweakening er, orr;
         EXPECT_EQ(ZEROHALFbestWeakening(zc, 2, cols, 0, 0.0, 0, 0, b.parity, &even, &odd, &er, &orr), -1);
         // With x1 left out, only x0 in [0, 1] remains. Its bounds 0 and 1 give one result of each
         // parity, which is what the code 2 reports.
         EXPECT_EQ(ZEROHALFbestWeakening(zc, 1, cols, 0, 0.0, 0, 0, b.parity, &even, &odd, &er, &orr), 2);
       }},
      {"a halved right-hand side of -3 is rounded down to -2",
       {{-3, -3}, {0, 0}, {{{0, 1}, {2, 2}, 'L', -3}}, {-0.75, -0.75}},
       [](ZV_context *zc, Built &b) {
         ZEROHALFworkRow work;
         ZEROHALFworkRowInit(zc, 2, &work);
         const int32_t rows[] = {0};
         ASSERT_EQ(ZEROHALFcombineRows(1, rows, 1, b.parity, b.flat.ilp(), &work), 1);
         double expected = 0.0;
         ASSERT_EQ(ZEROHALFfinishCut(zc, &work, 1, b.parity, b.flat.ilp(), &expected), 1);
         // Half of -3 is -1.5, which has to go down to -2. Integer division would truncate to -1,
         // and x0 + x1 <= -1 is not violated at the point, where the activity is -1.5.
         EXPECT_EQ(work.cutRhs, -2);
         EXPECT_EQ(std::vector<int32_t>(work.cutCoefs.data(), work.cutCoefs.data() + work.cutNnz),
                   (std::vector<int32_t>{1, 1}));
         // The violation predicted by the finishing step must agree with the one recomputed from
         // the cut: -1.5 - (-2) = 0.5. The combined slack is 0 here, and a slack of s would lower
         // the violation by s / 2.
         EXPECT_DOUBLE_EQ(expected, 0.5);
         EXPECT_DOUBLE_EQ(ZEROHALFcutViolation(work, b.flat.ilp().point), 0.5);
       }},
      {"a combination of rows of kind G enters negated and every row divided by its gcd",
       {{0, 0}, {3, 3}, {{{0, 1}, {-2, -4}, 'G', -6}, {{0}, {3}, 'L', 3}}, {0.5, 0.75}},
       [](ZV_context *zc, Built &b) {
         ZEROHALFworkRow work;
         ZEROHALFworkRowInit(zc, 2, &work);
         const int32_t rows[] = {0, 1};
         // The first row becomes 2 x0 + 4 x1 <= 6 and then, divided by 2, x0 + 2 x1 <= 3; the
         // second is divided by 3. With the third argument 0 the slack does not stop the
         // combination.
         ASSERT_EQ(ZEROHALFcombineRows(2, rows, 0, b.parity, b.flat.ilp(), &work), 1);
         EXPECT_EQ(work.coef[0], 2);  // x0 + 2 x1 <= 3 plus x0 <= 1
         EXPECT_EQ(work.coef[1], 2);
         EXPECT_EQ(work.rhs, 4);
         // The same rows with the argument set to 1 are given up. Halving a combination of slack s
         // leaves a violation of at most (1 - s) / 2, so nothing can be gained once s reaches 1.
         EXPECT_EQ(ZEROHALFcombineRows(2, rows, 1, b.parity, b.flat.ilp(), &work), 0);  // slack 2 already
       }},
      {"x* violating a row gives status 1",
       {{0, 0}, {1, 1}, {{{0, 1}, {1, 1}, 'L', 1}, {{0, 1}, {1, -1}, 'E', 0}}, {0.6, 0.6}},
       [](ZV_context *, Built &b) { EXPECT_EQ(b.status, 1); }},
  };
  for (const CoreCase &c : cases) {
    SCOPED_TRACE(c.name);
    Built built(ctx.get(), c.system);
    c.check(ctx.get(), built);
  }
}

// The entry: -1 for a point that violates a row, 0 with the outputs left as
// they were when nothing is found, and no cut for a malformed system.
TEST(ZeroHalfCore, EntryOutcomes) {
  zvtest::ContextFixture ctx;
  const System violated{{0, 0}, {1, 1}, {{{0, 1}, {1, 1}, 'L', 1}}, {0.7, 0.7}};
  const System integral{{0, 0}, {1, 1}, {{{0, 1}, {1, 1}, 'L', 1}}, {1.0, 0.0}};
  // The row has slack 0.5 and weakening with x0 <= 1 costs another 0.5. The resulting cut x0 + x1
  // <= 1 holds with equality at the point, so it has violation 0 and is not returned.
  const System weightOne{{0, 0}, {1, 3}, {{{0, 1}, {1, 2}, 'L', 2}}, {0.5, 0.5}};  // odd cycle of weight 1.0
  const System badColumn{{0, 0}, {1, 1}, {{{0, 5}, {1, 1}, 'L', 1}}, {0.5, 0.3}};
  const System badSense{{0, 0}, {1, 1}, {{{0, 1}, {1, 1}, 'X', 1}}, {0.5, 0.3}};
  struct Outcome {
    const System *system;
    int result;
  };
  for (const Outcome &o : {Outcome{&violated, -1}, Outcome{&integral, 0}, Outcome{&weightOne, 0},
                           Outcome{&badColumn, 0}, Outcome{&badSense, 0}}) {
    const zhtest::Flat flat(*o.system);
    const ZEROHALFilp &ilp = flat.ilp();
    ZEROHALFcuts out;
    ZEROHALFcutsInit(&out);
    // No count can be -7, so finding it afterwards shows that the call did not even write a zero.
    out.numCuts = -7;
    EXPECT_EQ(ZEROHALFseparate(ctx.get(), ilp.rows, ilp.columns, ilp.nonzeros, ilp.rowStart, ilp.rowLength,
                               ilp.colIndex, ilp.coef, ilp.lower, ilp.upper, ilp.rhs, ilp.sense, ilp.point, 0, &out),
              o.result);
    EXPECT_EQ(out.numCuts, -7);
    EXPECT_EQ(out.start, nullptr);
    EXPECT_EQ(out.cols, nullptr);
    EXPECT_EQ(out.coefs, nullptr);
    EXPECT_EQ(out.length, nullptr);
    EXPECT_EQ(out.rhs, nullptr);
    EXPECT_EQ(out.sense, nullptr);
  }
}

// The dynamic programme against every choice of bounds on random columns:
// the least total of each final parity, and records that add up to it.
TEST(ZeroHalfCore, BestWeakeningIsTheCheapestChoiceOfBounds) {
  zvtest::ContextFixture ctx;
  // The seed is fixed, but the standard distributions may draw differently from one library to
  // another. The checks below therefore hold for every draw and compare with no stored numbers.
  std::mt19937 gen(20240519);
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t n = std::uniform_int_distribution<int>(1, 6)(gen);
    System s;
    std::vector<int32_t> cols;
    for (int32_t j = 0; j < n; ++j) {
      const int l = std::uniform_int_distribution<int>(-3, 2)(gen);
      s.lower.push_back(l);
      // A width of 1 gives bounds of different parity and a width of 2 gives bounds of the same
      // parity, so columns with one usable parity occur as well as columns with two. The next line
      // reads this upper bound, so it must be pushed first.
      s.upper.push_back(l + std::uniform_int_distribution<int>(1, 2)(gen));
      s.point.push_back(l + std::uniform_real_distribution<double>(0.0, s.upper[j] - l)(gen));
      cols.push_back(j);
    }
    // The lower bound is at most 2 and the width at most 2, so x0 never exceeds 4. The row cannot
    // be violated and the status is 0 in every trial.
    s.rows.push_back(Row{{0}, {1}, 'L', 5});
    Built b(ctx.get(), s);
    ASSERT_EQ(b.status, 0);
    const int rhsOdd = trial % 2;
    // A start other than zero makes a result that forgets to include it fail the comparison.
    const double start = 0.1;
    // Brute force: every side per column, where the column's class allows it.
    double best[2] = {1e300, 1e300};
    bool usable = true;
    for (int32_t j = 0; j < n; ++j) usable = usable && b.parity.weakeningClass[j] != ZH_CLASS_NONE;
    // Bit j of the mask picks the upper bound of column j, which gives at most 64 choices for six
    // columns.
    for (int mask = 0; usable && mask < (1 << n); ++mask) {
      double total = start;
      int parity = rhsOdd;
      bool allowed = true;
      for (int32_t j = 0; j < n && allowed; ++j) {
        const bool upper = ((mask >> j) & 1) != 0;
        const int32_t bound = upper ? s.upper[j] : s.lower[j];
        const int16_t cls = b.parity.weakeningClass[j];
        const bool even = zhParity(bound) == 0;
        const int16_t side = upper ? kZhUpperSide : kZhLowerSide;
        // The losses are stored per parity, not per side. A bound may be used only if it is the
        // side recorded for its parity; for a width of 2 the other bound would otherwise be
        // charged the wrong loss.
        allowed = (even && (cls == ZH_CLASS_EVEN || cls == ZH_CLASS_BOTH) && b.parity.evenSide[j] == side) ||
                  (!even && (cls == ZH_CLASS_ODD || cls == ZH_CLASS_BOTH) && b.parity.oddSide[j] == side);
        total += even ? b.parity.evenLoss[j] : b.parity.oddLoss[j];
        // An odd bound flips the parity of the right-hand side. For one column in [2, 3] at 2.25
        // with an odd start, the lower bound gives an odd total of 0.1 + 0.25 = 0.35 and the upper
        // an even total of 0.1 + 0.75 = 0.85.
        parity ^= even ? 0 : 1;
      }
      if (allowed) best[parity] = std::min(best[parity], total);
    }
    double even = 0.0, odd = 0.0;
    ZEROHALFweakening er, orr;
    const int code = ZEROHALFbestWeakening(ctx.get(), n, cols.data(), rhsOdd, start, 0, 0, b.parity, &even, &odd, &er,
                                           &orr);
    if (!usable) {
      EXPECT_EQ(code, -1);
      continue;
    }
    // An entry that was never improved is still 1e300, while real totals are tiny beside 1e8.
    const bool evenReached = best[0] < 1e8;
    const bool oddReached = best[1] < 1e8;
    EXPECT_EQ(code, evenReached && oddReached ? 2 : oddReached ? 1 : evenReached ? 0 : -1);
    if (evenReached) {
      EXPECT_NEAR(even, best[0], 1e-12);
    }
    if (oddReached) {
      EXPECT_NEAR(odd, best[1], 1e-12);
    }
    // Replays the side recorded for each column, so that a correct total with a wrong record still
    // fails. Different records may tie, which is why the sides are not compared with those of the
    // brute force.
    for (const auto &rec : {std::make_pair(evenReached, &er), std::make_pair(oddReached, &orr)}) {
      if (!rec.first) continue;
      double total = start;
      int parity = rhsOdd;
      ASSERT_EQ(rec.second->count, n);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t j = rec.second->columns[k];
        const int32_t bound = rec.second->sides[k] == kZhUpperSide ? s.upper[j] : s.lower[j];
        total += zhParity(bound) == 0 ? b.parity.evenLoss[j] : b.parity.oddLoss[j];
        parity ^= zhParity(bound);
      }
      EXPECT_EQ(parity, rec.second == &er ? 0 : 1);
      EXPECT_NEAR(total, rec.second == &er ? even : odd, 1e-12);
    }
  }
}

}  // namespace
