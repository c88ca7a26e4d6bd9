/*
 * Exercises the MA57 numerical factorisation: resuming after a stop for space, the pivoting
 * strategies, static pivoting on zero rows, and scaling. The tests mostly run one chain, analyse,
 * then factorise, then solve, and judge the outcome by INFO and RINFO entries, the residual or a
 * second solution. The Analysis object ties the chain together, because its KEEP array also
 * carries the state of an interrupted factorisation into the next call. A resumed run therefore
 * has to use the same Analysis and, in between, ma57ExpandFactors, which moves the partly built
 * factors and updates KEEP.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "ldlt/ma57_expand.h"
#include "ldlt/ma57_factor.h"
#include "support/ma57_support.h"

using ldltfix::SparseSym;
using namespace ma57test;

namespace {

// The arrays count from zero, so icntl[14] is ICNTL(15), the scaling switch, and icntl[6] is
// ICNTL(7), the pivoting strategy. Strategy 1 is pivoting with a threshold.
Ma57Controls noScaling(int64_t strategy = 1) {
  Ma57Controls c = controls(2);
  c.icntl[14] = 0;
  c.icntl[6] = strategy;
  return c;
}

SparseSym negated(SparseSym a) {
  for (double &v : a.val) v = -v;
  return a;
}

// MA57BD with ICNTL(8) = 1 from small arrays, growing the array named by
// INFO(1) = 10 or 11 through ma57ExpandFactors until the call completes.
Factors factoriseGrowing(const SparseSym &a, Analysis &an, ZV_context *zc, int64_t lfact,
                         int64_t lifact, int *stops) {
  Factors f;
  f.lfact = lfact;
  f.lifact = lifact;
  f.fact.assign(lfact, 0.0);
  f.ifact.assign(lifact, 0);
  // The factorisation reports into its own copy of INFO and RINFO, so the analysis results stay as
  // they were. KEEP is not copied: the calls below change the caller's Analysis.
  f.inf = an.inf;
  int64_t lkeep = static_cast<int64_t>(an.keep.size());
  *stops = 0;
  // Leaves the loop on success and on any code other than 10 or 11, so callers have to check
  // INFO(1) themselves.
  for (;;) {
    MA57BD(&an.n, &an.ne, a.val.data(), f.fact.data(), &f.lfact, f.ifact.data(), &f.lifact,
           &lkeep, an.keep.data(), an.iwork.data(), an.ctl.icntl, an.ctl.cntl, f.inf.info,
           f.inf.rinfo, zc);
    if (f.info(1) != 10 && f.info(1) != 11) return f;
    ++*stops;
    int64_t which = f.info(1) == 10 ? 0 : 1;
    // Only the array that ran out grows, by half: 100 becomes 150. The division truncates, so a
    // length of 1 would stay 1 and never grow. The other length is passed one larger without a
    // matching resize, which relies on the routine leaving the array not named by `which` alone.
    int64_t newReal = which == 0 ? f.lfact * 3 / 2 : f.lfact + 1;
    int64_t newInt = which == 1 ? f.lifact * 3 / 2 : f.lifact + 1;
    // Resizing comes first because the old and the new array are the same storage in the call
    // below. resize keeps the old contents, and data() is read afterwards, so the pointers are
    // valid even if the vector moved.
    if (which == 0) f.fact.resize(newReal, 0.0);
    else f.ifact.resize(newInt, 0);
    int64_t info[2];
    ma57ExpandFactors(&an.n, &which, an.keep.data(), f.fact.data(), &f.lfact, f.fact.data(),
                      &newReal, f.ifact.data(), &f.lifact, f.ifact.data(), &newInt, info);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // Factors cannot do.
    EXPECT_EQ(info[0], 0);
    (which == 0 ? f.lfact : f.lifact) = which == 0 ? newReal : newInt;
  }
}

}  // namespace

// An interrupted factorisation resumed in grown arrays gives the factors of
// one call with ample room.
TEST(Ma57Resume, GrownArraysGiveTheSameFactorisation) {
  Context ctx;
  for (int64_t scaling : {0, 1}) {
    SparseSym a = ldltfix::randomKkt(60, 25, 13);
    SparseSym pattern = a;
    Ma57Controls ctl = noScaling();
    ctl.icntl[14] = scaling;
    ctl.icntl[7] = 1;
    Analysis an = analyse(pattern, ctl);
    Factors ample = factorise(a, an, ctx.zc);
    ASSERT_EQ(ample.info(1), 0);
    // KEEP(n+2), the entry just before the block of saved state that ExpandMovesTheTopPart fills
    // by hand.
    const int64_t expne = an.k(a.n + 2);
    // Starting lengths small enough to force stops; scaling needs a longer start in both arrays.
    // With n = 10 and expne = 40 they are 42 reals and 55 integers unscaled, 161 reals and 171
    // integers scaled.
    int64_t minReal = scaling ? 3 * (a.n + expne) + 1 + a.n : expne + 2;
    int64_t minInt = scaling ? 5 * a.n + 3 * expne + 1 : a.n + expne + 5;
    int stops = 0;
    Factors grown = factoriseGrowing(a, an, ctx.zc, minReal, minInt, &stops);
    // Without this check the comparison could pass with the resume path never taken.
    EXPECT_GE(stops, 2) << scaling;
    ASSERT_EQ(grown.info(1), 0) << scaling;
    // INFO(24) is the number of negative eigenvalues and INFO(25) the rank.
    EXPECT_EQ(grown.info(24), ample.info(24));
    EXPECT_EQ(grown.info(25), ample.info(25));
    std::vector<double> b(a.n, 1.0), x1 = b, x2 = b;
    solve(an, ample, x1, 1, 1, ctx.zc);
    solve(an, grown, x2, 1, 1, ctx.zc);
    // The bound is relative for large components and absolute near zero: 4e-12 at a value of 3,
    // 1e-12 at 0.
    for (int64_t i = 0; i < a.n; ++i) EXPECT_NEAR(x1[i], x2[i], 1e-12 * (1 + std::fabs(x1[i])));
  }
}

// New values while a factorisation is interrupted start a fresh one.
TEST(Ma57Resume, NewValuesDuringAnInterruptionStartAfresh) {
  Context ctx;
  SparseSym a = ldltfix::randomKkt(40, 15, 7);
  SparseSym b = a;
  // The pattern is untouched, so one analysis serves both matrices, while positive and negative
  // eigenvalues change places.
  for (double &v : b.val) v = -v;  // other inertia
  SparseSym pattern = a;
  Ma57Controls ctl = noScaling();
  ctl.icntl[7] = 1;
  Analysis an = analyse(pattern, ctl);
  const int64_t expne = an.k(a.n + 2);
  // Only the real array is short, so the stop has to be INFO(1) = 10 and KEEP is left holding an
  // interrupted factorisation of a.
  Factors f = factorise(a, an, ctx.zc, expne + 2, 4 * an.info(12));
  ASSERT_EQ(f.info(1), 10);
  Factors g = factorise(b, an, ctx.zc, 4 * an.info(11), 4 * an.info(12));
  ASSERT_EQ(g.info(1), 0);
  // Pivots of a carried over into this run would upset the count of negatives or the residual
  // below.
  EXPECT_EQ(g.info(24), ldltfix::inertiaOf(b).negative);
  std::vector<double> rhs(b.n, 1.0), x = rhs;
  solve(an, g, x, 1, 1, ctx.zc);
  EXPECT_LE(ldltfix::scaledResidual(b, x, rhs), 1e-10);
}

TEST(Ma57Resume, ExpandMovesTheTopPart) {
  const int64_t n = 1;
  std::vector<int64_t> keep(60, 0);
  // Maps the one-based slot k to KEEP(n+2+k). With n = 1, slot 20 is keep[22], well inside the 60
  // entries.
  auto hold = [&](int k) -> int64_t & { return keep[n + 2 + k - 1]; };
  hold(13) = 50, hold(14) = 910, hold(15) = 900, hold(16) = 40, hold(19) = 920, hold(20) = 60;
  std::vector<int64_t> ifact(1500);
  // Each used cell holds its own one-based position, so a moved value shows where it came from.
  std::iota(ifact.begin(), ifact.begin() + 1000, 1);
  std::vector<double> fact(100, 0.0);
  // INFO starts at 9 so that the zero expected later must have been written by the routine.
  int64_t which = 1, lf = 100, lnf = 100, li = 1000, lni = 1500, info[2] = {9, 9};
  ma57ExpandFactors(&n, &which, keep.data(), fact.data(), &lf, fact.data(), &lnf, ifact.data(),
                    &li, ifact.data(), &lni, info);
  EXPECT_EQ(info[0], 0);
  // Slot 15 says 900, so positions 1 to 900 stay and 901 to 1000 move up by 1500 - 1000 = 500: the
  // value 901 lands at position 1401. The gap between is not checked.
  for (int64_t i = 1; i <= 900; ++i) ASSERT_EQ(ifact[i - 1], i);
  for (int64_t i = 1401; i <= 1500; ++i) ASSERT_EQ(ifact[i - 1], i - 500);
  // Positions inside the moved part shift by the same 500, for example 910 to 1410.
  EXPECT_EQ(hold(14), 1410);
  EXPECT_EQ(hold(15), 1400);
  EXPECT_EQ(hold(19), 1420);
  EXPECT_EQ(hold(16), 40);  // WHICH = 1 leaves the real part alone
  which = 0;                // a real array that does not grow
  ma57ExpandFactors(&n, &which, keep.data(), fact.data(), &lf, fact.data(), &lnf, ifact.data(),
                    &li, ifact.data(), &lni, info);
  // A refused request reports -7 with the length 100 and must leave the saved state as it was.
  EXPECT_EQ(info[0], -7);
  EXPECT_EQ(info[1], 100);
  EXPECT_EQ(hold(13), 50);
}

TEST(Ma57Strategies, SignChecksAndModifiedPivots) {
  Context ctx;
  SparseSym definite = ldltfix::randomSymmetric(50, 3, 31, false);
  SparseSym indefinite = ldltfix::randomSymmetric(50, 3, 32, true);
  const int64_t negatives = ldltfix::inertiaOf(indefinite).negative;
  struct Case {
    const char *name;
    SparseSym a;
    int64_t strategy, info1;
  } cases[] = {
      {"2 on negative definite", negated(definite), 2, 0},
      {"2 on indefinite", indefinite, 2, -6},
      {"3 on indefinite", indefinite, 3, 0},
      {"4 on definite", definite, 4, 0},
      {"4 on indefinite", indefinite, 4, 0},
  };
  for (const Case &c : cases) {
    SparseSym pattern = c.a;
    Analysis an = analyse(pattern, noScaling(c.strategy));
    Factors f = factorise(c.a, an, ctx.zc);
    ASSERT_EQ(f.info(1), c.info1) << c.name;
    // After an error return there are no complete factors to check.
    if (c.info1 != 0) continue;
    if (c.strategy == 3) {
      // INFO(26) counts the sign changes, of which an indefinite matrix has at least one.
      EXPECT_GE(f.info(26), 1);
      EXPECT_EQ(f.info(24), negatives);
    }
    if (c.strategy == 4) {
      EXPECT_EQ(f.info(24), 0) << c.name;
      // Recognises the definite case by its address, so the loop must bind by reference, and the
      // index 3 must follow any reordering of the table.
      bool pd = &c == &cases[3];
      EXPECT_EQ(f.info(27) >= 1, !pd) << c.name;
      if (pd) EXPECT_EQ(f.rinfo(14), 0.0);
      else EXPECT_GT(f.rinfo(14), 0.0);
    }
    // Strategy 4 may have factorised a modified matrix, so its solution need not solve the
    // original system.
    if (c.strategy != 4) {
      std::vector<double> b(c.a.n, 1.0), x = b;
      solve(an, f, x, 1, 1, ctx.zc);
      EXPECT_LE(ldltfix::scaledResidual(c.a, x, b), 1e-10) << c.name;
    }
  }
}

TEST(Ma57Strategies, StaticPivotingEndsWithAZeroThreshold) {
  Context ctx;
  // A zero row and column in the last block: no threshold accepts it.
  SparseSym a = ldltfix::randomSymmetric(20, 2, 41, true);
  SparseSym b;
  b.n = 21;
  for (int64_t k = 0; k < a.ne(); ++k) b.add(a.irn[k], a.jcn[k], a.val[k]);
  b.add(21, 21, 0.0);
  for (double u : {0.0, 0.1}) {
    SparseSym pattern = b;
    Ma57Controls ctl = noScaling();
    ctl.cntl[0] = u;
    ctl.cntl[3] = 1e-8;  // static pivoting from the start
    Analysis an = analyse(pattern, ctl);
    Factors f = factorise(b, an, ctx.zc);
    EXPECT_EQ(f.info(1), 0) << u;
    // The replaced pivot counts towards the rank, giving 21 although row 21 is zero.
    EXPECT_EQ(f.info(25), 21) << u;
    EXPECT_GE(f.info(35), 1) << u;
    // INFO(23) counts variables passed on to a parent front; static pivoting replaces a pivot
    // where it stands, so none is delayed.
    EXPECT_EQ(f.info(23), 0) << u;
  }
}

// Static pivots on zero rows. A zero matrix has no static pivot (the
// replacement, a multiple of the largest entry, is zero too): its variables
// stay unpivoted and the factorisation is rank deficient with finite
// factors. A zero row of a nonzero matrix takes the replacement pivot.
TEST(Ma57Strategies, StaticPivotingNeverInvertsAZeroPivot) {
  Context ctx;
  SparseSym zero;
  zero.n = 3;
  for (int64_t j = 1; j <= 3; ++j)
    for (int64_t i = j; i <= 3; ++i) zero.add(i, j, 0.0);
  // Explicit zeros give the same zero matrix three patterns, full, diagonal and chain, and so
  // different elimination structures.
  SparseSym zeroDiagonal{3, {1, 2, 3}, {1, 2, 3}, {0.0, 0.0, 0.0}};
  SparseSym zeroChain{3, {1, 2, 2, 3, 3}, {1, 1, 2, 2, 3}, {0.0, 0.0, 0.0, 0.0, 0.0}};
  SparseSym zeroRow{3, {1, 2, 2, 3}, {1, 1, 2, 3}, {4.0, 1.0, 3.0, 0.0}};
  SparseSym zeroRowLinked = zeroRow;
  // The added zero changes no value, but it joins variable 3 to variable 1 in the pattern.
  zeroRowLinked.add(3, 1, 0.0);
  struct Case {
    const char *name;
    SparseSym a;
    int64_t info1, rank, statics;
    std::vector<double> b, x;
  } cases[] = {
      {"zero matrix", zero, 4, 0, 0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"zero diagonal", zeroDiagonal, 4, 0, 0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"zero chain", zeroChain, 4, 0, 0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"zero row", zeroRow, 0, 3, 1, {5.0, 4.0, 0.0}, {1.0, 1.0, 0.0}},
      {"zero row in a front", zeroRowLinked, 0, 3, 1, {5.0, 4.0, 0.0}, {1.0, 1.0, 0.0}},
  };
  for (const Case &c : cases) {
    SparseSym pattern = c.a;
    Ma57Controls ctl = noScaling();
    ctl.cntl[3] = 1e-8;  // static pivoting from the start
    Analysis an = analyse(pattern, ctl);
    Factors f = factorise(c.a, an, ctx.zc);
    EXPECT_EQ(f.info(1), c.info1) << c.name;
    EXPECT_EQ(f.info(25), c.rank) << c.name;
    EXPECT_EQ(f.info(35), c.statics) << c.name;
    // Dividing by a zero pivot would leave an infinity or a NaN in the array.
    for (double v : f.fact) ASSERT_TRUE(std::isfinite(v)) << c.name;
    std::vector<double> x = c.b;
    solve(an, f, x, 1, 1, ctx.zc);
    for (int64_t i = 0; i < 3; ++i) EXPECT_NEAR(x[i], c.x[i], 1e-12) << c.name << " " << i;
  }
}

TEST(Ma57Scaling, DiagonalFactorsAndUnchangedSolutions) {
  Context ctx;
  SparseSym d = ldltfix::diagonal({4.0, -0.25, 9.0, 1e-4});
  SparseSym pattern = d;
  Ma57Controls ctl = noScaling();
  ctl.icntl[14] = 1;
  Analysis an = analyse(pattern, ctl);
  Factors f = factorise(d, an, ctx.zc);
  ASSERT_EQ(f.info(1), 0);
  // The scale factors sit near the end of FACT, before its last cell: with lfact = 100 and n = 4
  // they are fact[95] to fact[98]. The expected values 1/sqrt(|d|) are 0.5, 2, 1/3 and 100.
  for (int64_t v = 1; v <= 4; ++v)
    EXPECT_NEAR(f.fact[f.lfact - 4 - 1 + v - 1], 1.0 / std::sqrt(std::fabs(d.val[v - 1])), 1e-12);
  // Off-diagonal pair [[0, a], [a, 0]] and a structurally singular matrix.
  SparseSym pair{2, {2}, {1}, {8.0}};
  pattern = pair;
  an = analyse(pattern, ctl);
  f = factorise(pair, an, ctx.zc);
  // Equal factors s with s * 8 * s = 1 bring the off-diagonal entry to 1.
  EXPECT_NEAR(f.fact[f.lfact - 3], 1.0 / std::sqrt(8.0), 1e-12);
  EXPECT_NEAR(f.fact[f.lfact - 2], 1.0 / std::sqrt(8.0), 1e-12);
  SparseSym k = ldltfix::randomKkt(30, 10, 3);
  for (int64_t s : {0, 1}) {
    SparseSym p2 = k;
    Ma57Controls c2 = noScaling();
    c2.icntl[14] = s;
    Analysis a2 = analyse(p2, c2);
    Factors f2 = factorise(k, a2, ctx.zc);
    ASSERT_EQ(f2.info(1), 0);
    std::vector<double> b(k.n, 1.0), x = b;
    solve(a2, f2, x, 1, 1, ctx.zc);
    EXPECT_LE(ldltfix::scaledResidual(k, x, b), 1e-12);
  }
}

// Fronts large enough to be held in the compact layout (the root front of
// this matrix has order above 1,000, all of it fully summed): inertia and
// residual of one call with ample room, with pivot blocks that line up with
// the column groups of the layout (16) and that straddle them (24), and the
// same factorisation from small arrays resumed through every kind of stop.
TEST(Ma57Resume, LargeFrontsFactoriseAndResume) {
  Context ctx;
  const int64_t nh = 3000, m = 1200;
  SparseSym a = ldltfix::randomKkt(nh, m, 29);
  const std::vector<double> b = ldltfix::multiply(a, std::vector<double>(a.n, 1.0));
  for (int64_t block : {16, 24}) {
    SparseSym pattern = a;
    Ma57Controls ctl = noScaling();
    ctl.icntl[7] = 1;
    ctl.icntl[10] = block;
    Analysis an = analyse(pattern, ctl);
    Factors ample = factorise(a, an, ctx.zc);
    ASSERT_EQ(ample.info(1), 0);
    // INFO(21) is the order of the largest front; should the matrix or ordering change, this stops
    // the test from passing on small fronts.
    ASSERT_GE(ample.info(21), 1024);
    EXPECT_EQ(ample.info(24), m) << block;
    EXPECT_EQ(ample.info(25), a.n) << block;
    std::vector<double> x1 = b;
    ASSERT_EQ(solve(an, ample, x1, 1, 1, ctx.zc), 0);
    EXPECT_LE(ldltfix::scaledResidual(a, x1, b), 1e-10) << block;
    // The resumed run is made only with the block size that straddles the column groups.
    if (block == 16) continue;

    int stops = 0;
    const int64_t expne = an.k(a.n + 2);
    Factors grown = factoriseGrowing(a, an, ctx.zc, expne + 2, a.n + expne + 5, &stops);
    EXPECT_GE(stops, 2);
    ASSERT_EQ(grown.info(1), 0);
    EXPECT_EQ(grown.info(24), ample.info(24));
    EXPECT_EQ(grown.info(25), ample.info(25));
    std::vector<double> x2 = b;
    ASSERT_EQ(solve(an, grown, x2, 1, 1, ctx.zc), 0);
    for (int64_t i = 0; i < a.n; ++i) EXPECT_NEAR(x1[i], x2[i], 1e-12 * (1 + std::fabs(x1[i])));
  }
}
