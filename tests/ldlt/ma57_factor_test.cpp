/*
 * Checks the MA57 factorisation and solve on generated symmetric matrices, using a dense oracle
 * for inertia and scaled residuals for solutions. Each test runs analyse, then factorise with the
 * resulting analysis, and mostly solve, all sharing the controls stored at analysis time. The
 * tests also cover singular input, partial solves, the two BLAS choices, the limit on negative
 * pivots, and the error codes with the array lengths they report. Right-hand sides come from fixed
 * seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ldlt/ma57_factor.h"
#include "ldlt/ma57_kernel.h"
#include "ldlt/ma57_solve.h"
#include "support/ma57_support.h"

using ldltfix::SparseSym;
using namespace ma57test;

namespace {

std::vector<double> randomVector(int64_t n, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(n);
  for (auto &v : x) v = u(gen);
  return x;
}

// The controls are 0-based here, so icntl[14] is ICNTL(15), which switches scaling.
Ma57Controls factorControls(int64_t scaling, int64_t ordering = 2) {
  Ma57Controls c = controls(ordering);
  c.icntl[14] = scaling;
  return c;
}

struct Suite {
  const char *name;
  SparseSym a;
};

// The seeded matrices grow with the seed: the indefinite ones run from order 55 to 130. All
// entries must be nonsingular, because the first test asserts that the oracle finds no zero
// eigenvalue.
std::vector<Suite> suites() {
  std::vector<Suite> s;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    s.push_back({"random indefinite", ldltfix::randomSymmetric(40 + 15 * seed, 3, seed, true)});
    s.push_back({"random kkt", ldltfix::randomKkt(30 + 10 * seed, 10 + 4 * seed, seed)});
  }
  s.push_back({"random definite", ldltfix::randomSymmetric(120, 4, 11, false)});
  s.push_back({"missing diagonals", ldltfix::randomSymmetric(90, 3, 12, true, true)});
  s.push_back({"grid kkt 2d", ldltfix::gridKkt(9, 2)});
  s.push_back({"grid kkt 3d", ldltfix::gridKkt(4, 3)});
  s.push_back({"arrow", ldltfix::arrow(100)});
  // A single entry at (2,1) leaves both diagonals zero, so no 1x1 pivot exists and a 2x2 pivot is
  // needed. The eigenvalues are 1 and -1, giving one negative.
  s.push_back({"2x2 swap", SparseSym{2, {2}, {1}, {1.0}}});
  return s;
}

}  // namespace

// Inertia, rank and residual against the dense oracle, with and without
// scaling, for each ordering and both block sizes of the frontal updates.
TEST(Ma57Factorise, InertiaRankAndResidualMatchTheOracle) {
  Context ctx;
  for (const Suite &s : suites()) {
    SparseSym a = s.a;
    ldltfix::Inertia expect = ldltfix::inertiaOf(a);
    ASSERT_EQ(expect.zero, 0) << s.name;
    for (int64_t scaling : {0, 1}) {
      for (int64_t ordering : {2, 0, 3}) {
        for (int64_t blockSize : {16, 2}) {
          Ma57Controls ctl = factorControls(scaling, ordering);
          // ICNTL(11) is the block size of the frontal updates; 2 forces blocking even on small
          // fronts.
          ctl.icntl[10] = blockSize;
          // The analysis gets a copy because it takes the pattern by non-const reference and may
          // change its indices, while the factorisation and the residual need the original matrix.
          SparseSym pattern = a;
          Analysis an = analyse(pattern, ctl);
          ASSERT_GE(an.info(1), 0) << s.name;
          Factors f = factorise(a, an, ctx.zc);
          ASSERT_EQ(f.info(1), 0) << s.name << " scaling " << scaling;
          EXPECT_EQ(f.info(24), expect.negative) << s.name << " scaling " << scaling;
          EXPECT_EQ(f.info(25), a.n) << s.name;
          // The right-hand side is built from a known vector, but the check is on the residual,
          // which stays meaningful when the matrix is ill-conditioned.
          std::vector<double> x = randomVector(a.n, 5);
          std::vector<double> b = ldltfix::multiply(a, x);
          std::vector<double> sol = b;
          ASSERT_EQ(solve(an, f, sol, 1, 1, ctx.zc), 0);
          EXPECT_LE(ldltfix::scaledResidual(a, sol, b), 1e-10)
              << s.name << " scaling " << scaling << " ordering " << ordering;
        }
      }
    }
  }
}

TEST(Ma57Factorise, RankDeficientMatrix) {
  Context ctx;
  // A zero row and column, and a second pair of equal rows.
  SparseSym a = ldltfix::randomSymmetric(30, 3, 21, true);
  // Dropping the entries of row and column 7 leaves a zero row, and rows 31 and 32 form the block
  // of ones, which has rank 1. The expected rank is therefore 29 + 1 = 30 out of 32.
  SparseSym b;
  b.n = 32;
  for (int64_t k = 0; k < a.ne(); ++k)
    if (a.irn[k] != 7 && a.jcn[k] != 7) b.add(a.irn[k], a.jcn[k], a.val[k]);
  b.add(31, 31, 1.0);
  b.add(32, 32, 1.0);
  b.add(31, 32, 1.0);
  // The three values are not scaling modes: 0 is plain, 1 turns scaling on, and 2 leaves scaling
  // off but sets ICNTL(16).
  for (int64_t scaling : {0, 1, 2}) {
    SparseSym pattern = b;
    Ma57Controls ctl = factorControls(scaling == 1);
    ctl.icntl[15] = scaling == 2;  // zero columns set aside
    Analysis an = analyse(pattern, ctl);
    Factors f = factorise(b, an, ctx.zc);
    // A positive code is a warning, so the factorisation has still completed and its rank and
    // inertia can be read.
    EXPECT_EQ(f.info(1), 4) << scaling;
    EXPECT_EQ(f.info(25), 30) << scaling;
    EXPECT_EQ(f.info(24), ldltfix::inertiaOf(b).negative) << scaling;
  }
}

// The three partial solves applied in turn reproduce the full solve, also
// with several right-hand sides and with the dense kernels of the solve.
TEST(Ma57Solve, PartialSolvesReproduceTheFullSolve) {
  Context ctx;
  SparseSym a = ldltfix::gridKkt(8, 2);
  for (int64_t scaling : {0, 1}) {
    for (int64_t threshold : {10, 0}) {
      Ma57Controls ctl = factorControls(scaling);
      // ICNTL(13) is the threshold for using the dense kernels in the solve; 0 makes the blocks
      // use them.
      ctl.icntl[12] = threshold;
      SparseSym pattern = a;
      Analysis an = analyse(pattern, ctl);
      Factors f = factorise(a, an, ctx.zc);
      ASSERT_EQ(f.info(1), 0);
      const int64_t nrhs = 3;
      std::vector<double> b = randomVector(a.n * nrhs, 9);
      std::vector<double> full = b, parts = b;
      ASSERT_EQ(solve(an, f, full, nrhs, 1, ctx.zc), 0);
      // Each job overwrites parts with its result, which is the input of the next, so the order 2,
      // 3, 4 matters.
      for (int64_t job : {2, 3, 4}) ASSERT_EQ(solve(an, f, parts, nrhs, job, ctx.zc), 0);
      for (size_t i = 0; i < b.size(); ++i) EXPECT_NEAR(parts[i], full[i], 1e-10) << i;
      for (int64_t c = 0; c < nrhs; ++c) {
        // The right-hand sides lie one after another with leading dimension n, so column c starts
        // at c * n.
        std::vector<double> x(full.begin() + c * a.n, full.begin() + (c + 1) * a.n);
        std::vector<double> rhs(b.begin() + c * a.n, b.begin() + (c + 1) * a.n);
        EXPECT_LE(ldltfix::scaledResidual(a, x, rhs), 1e-10);
      }
      std::vector<double> other = b;
      ASSERT_EQ(solve(an, f, other, nrhs, 7, ctx.zc), 0);  // acts as JOB 4
      std::vector<double> four = b;
      ASSERT_EQ(solve(an, f, four, nrhs, 4, ctx.zc), 0);
      // Exact equality is right here, since both jobs must do the same arithmetic; the partial
      // solves above need a tolerance.
      EXPECT_EQ(other, four);
    }
  }
}

TEST(Ma57Factorise, BuiltInAndLibraryBlasAgree) {
  Context builtIn(0), library(1);
  SparseSym a = ldltfix::gridKkt(5, 3);
  Ma57Controls ctl = factorControls(0);
  ctl.icntl[12] = 0;  // dense kernels in the solve too
  SparseSym p1 = a, p2 = a;
  Analysis an1 = analyse(p1, ctl), an2 = analyse(p2, ctl);
  Factors f1 = factorise(a, an1, builtIn.zc), f2 = factorise(a, an2, library.zc);
  ASSERT_EQ(f1.info(1), 0);
  ASSERT_EQ(f2.info(1), 0);
  EXPECT_EQ(f1.info(24), f2.info(24));
  // The integer data must match exactly, meaning both runs chose the same pivots; only then can
  // the real factors be compared entry by entry.
  EXPECT_EQ(f1.ifact, f2.ifact);
  for (size_t i = 0; i < f1.fact.size(); ++i)
    EXPECT_NEAR(f1.fact[i], f2.fact[i], 1e-12 * (1 + std::fabs(f1.fact[i]))) << i;
  std::vector<double> b = randomVector(a.n, 3), x1 = b, x2 = b;
  solve(an1, f1, x1, 1, 1, builtIn.zc);
  solve(an2, f2, x2, 1, 1, library.zc);
  for (int64_t i = 0; i < a.n; ++i) EXPECT_NEAR(x1[i], x2[i], 1e-11);
}

TEST(Ma57Factorise, NegativePivotLimitStopsEarly) {
  Context ctx;
  SparseSym a = ldltfix::randomKkt(40, 20, 4);
  SparseSym pattern = a;
  Analysis an = analyse(pattern, factorControls(0));
  for (int32_t limit : {0, 5}) {
    // A limit of 0 is a real limit and stops at the first negative pivot; it does not mean
    // unlimited.
    ctx.zc->negPivotLimit = limit;
    Factors f = factorise(a, an, ctx.zc);
    EXPECT_EQ(f.info(1), MA57_NEGATIVE_PIVOT_STOP) << limit;
    EXPECT_GT(f.info(24), limit);
    // The count may pass the limit by two because a 2x2 pivot can add two negative eigenvalues at
    // once: limit 5 may end at 6 or 7.
    EXPECT_LE(f.info(24), limit + 2);
  }
  // The limit at the true count lets the factorisation complete; KEEP is
  // still usable after the early stops.
  ctx.zc->negPivotLimit = 20;
  Factors f = factorise(a, an, ctx.zc);
  EXPECT_EQ(f.info(1), 0);
  EXPECT_EQ(f.info(24), 20);
}

TEST(Ma57Factorise, ArgumentAndStorageErrors) {
  Context ctx;
  SparseSym a = ldltfix::randomSymmetric(50, 3, 8, true);
  SparseSym pattern = a;
  Analysis an = analyse(pattern, factorControls(0));
  const int64_t n = an.n, expne = an.k(n + 2), tail = 1;
  // Strategy outside 1..4 is reported before any storage check.
  for (int64_t strategy : {0, 5}) {
    // The lengths of 1 passed below are also too small, so getting -10 shows which check comes
    // first.
    an.ctl.icntl[6] = strategy;
    Factors f = factorise(a, an, ctx.zc, 1, 1);
    EXPECT_EQ(f.info(1), -10);
    EXPECT_EQ(f.info(2), strategy);
  }
  an.ctl.icntl[6] = 1;
  // The real array is one short of the smallest accepted length, while the integer array is ample,
  // so only -3 can result. INFO(17) then gives the length needed.
  Factors f = factorise(a, an, ctx.zc, expne + tail, 1000000);
  EXPECT_EQ(f.info(1), -3);
  EXPECT_EQ(f.info(2), expne + tail);
  EXPECT_EQ(f.info(17), expne + tail + 1);
  f = factorise(a, an, ctx.zc, 1000000, n + expne + 4);
  EXPECT_EQ(f.info(1), -4);
  EXPECT_EQ(f.info(18), n + expne + 5);
  // Too small for the factors or indices (non-resumable): growing the array
  // as the callers do (to the reported length, at least by a quarter) ends in
  // a complete factorisation.
  for (int which : {0, 1}) {
    // The array under test starts at the smallest length that passes the entry check, so the
    // shortage appears during the factorisation itself.
    int64_t lfact = which == 0 ? expne + tail + 1 : 1000000;
    int64_t lifact = which == 1 ? n + expne + 5 : 1000000;
    int tries = 0;
    for (;; ++tries) {
      f = factorise(a, an, ctx.zc, lfact, lifact);
      // The cap of 40 tries ends the loop if growth never suffices; the check of INFO(1) after it
      // then fails.
      if (f.info(1) >= 0 || tries == 40) break;
      ASSERT_EQ(f.info(1), which == 0 ? -3 : -4);
      int64_t need = f.info(which == 0 ? 17 : 18);
      ASSERT_GT(need, which == 0 ? lfact : lifact);
      int64_t &len = which == 0 ? lfact : lifact;
      // From length 100, a reported need of 105 grows to 125, while a need of 300 is taken as it
      // is.
      len = std::max(need, len + len / 4);
    }
    EXPECT_GE(tries, 1) << which;
    EXPECT_EQ(f.info(1), 0) << which;
    EXPECT_EQ(f.info(24), ldltfix::inertiaOf(a).negative);
  }
}

TEST(Ma57Solve, ArgumentErrors) {
  Context ctx;
  SparseSym a = ldltfix::diagonal({2, -4});
  SparseSym pattern = a;
  Analysis an = analyse(pattern, factorControls(0));
  Factors f = factorise(a, an, ctx.zc);
  struct Case {
    // INFO(2) holds the offending value for -11 (LRHS 1 is below N = 2) but the required length
    // for -17 (N * NRHS = 4, with 3 given).
    int64_t n, nrhs, lrhs, lwork, info1, info2;
  } cases[] = {{0, 0, 0, 0, -1, 0}, {2, 0, 2, 2, -16, 0}, {2, 1, 1, 2, -11, 1},
               {2, 2, 2, 3, -17, 4}, {2, 1, 2, 2, 0, 0}};
  for (const Case &c : cases) {
    std::vector<double> rhs = {1, 2, 3, 4}, work(8);
    std::vector<int64_t> iwork(4);
    int64_t info[40] = {0}, job = 0, n = c.n, nrhs = c.nrhs, lrhs = c.lrhs, lwork = c.lwork;
    MA57CD(&job, &n, f.fact.data(), &f.lfact, f.ifact.data(), &f.lifact, &nrhs, rhs.data(),
           &lrhs, work.data(), &lwork, iwork.data(), an.ctl.icntl, info, ctx.zc);
    EXPECT_EQ(info[0], c.info1);
    EXPECT_EQ(info[1], c.info2);
    // A rejected call must leave the right-hand side alone. The accepted one solves diag(2, -4) x
    // = (1, 2), whose second component is 2 / -4 = -0.5.
    if (c.info1 != 0) EXPECT_EQ(rhs[0], 1.0);
    else EXPECT_DOUBLE_EQ(rhs[1], -0.5);
  }
}
