/*
 * Checks the MA27 solve phase on factors made by analyse and factorise, and once on a hand-built
 * empty factorisation. A solve reads the factors without changing them, so the tests run many
 * solves on one factorisation, under different access thresholds or from several threads, and
 * compare the results with a reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "ldlt/ma27_controls.h"
#include "ldlt/ma27_solve.h"
#include "ma27_test_util.h"
#include "support/test_support.h"

using ldlt_test::CooMatrix;
using ma27_test::Ma27Run;

namespace {

// Thresholds ICNTL(6..25): 0 makes every block use gathered access, a huge
// value indexed access; both must give the solution of the defaults.
TEST(Ma27Solve, AccessChoiceDoesNotChangeTheSolution) {
  zvtest::ContextFixture zc;
  for (const CooMatrix &a : {ldlt_test::diagonalMatrix(25, 1),
                             ldlt_test::randomSparseMatrix(400, 8, 2),
                             ldlt_test::kktMatrix(300, 100, 4, 0.0, 3)}) {
    Ma27Run run(zc.get());
    std::vector<double> b;
    const std::vector<double> reference = ma27_test::solveWithRandomRhs(run, a, &b);
    // The cast comes before the shift because 2 to the power 40 does not fit a 32-bit int.
    for (const int64_t threshold : {int64_t{0}, int64_t{1} << 40}) {
      for (int i = 5; i < 25; ++i) run.icntl[i] = threshold;
      const std::vector<double> x = run.solve(b);
      for (int64_t i = 0; i < a.n; ++i) {
        EXPECT_NEAR(x[i], reference[i], 1e-12 * (1.0 + std::fabs(reference[i])));
      }
    }
    // As many entries as variables marks the diagonal matrix here, whose solution is checked
    // directly as b divided by the diagonal.
    if (a.ne() == a.n) {
      for (int64_t e = 0; e < a.ne(); ++e) {
        EXPECT_DOUBLE_EQ(reference[a.irn[e] - 1], b[a.irn[e] - 1] / a.val[e]);
      }
    }
  }
}

TEST(Ma27Solve, SwapMatrixUsesOneTwoByTwoPivot) {
  zvtest::ContextFixture zc;
  CooMatrix a;
  a.n = 2;
  a.add(1, 2, 1.0);
  Ma27Run run(zc.get());
  run.analyse(a);
  run.factorise(a);
  ASSERT_EQ(run.iw()[0], -1);
  run.icntl[1] = 6;
  run.icntl[2] = 1;
  testing::internal::CaptureStdout();
  // The matrix exchanges the two components, so 1, 2 becomes 2, 1. In the printed indices the
  // minus sign on 2 marks the start of the 2x2 pivot.
  const std::vector<double> x = run.solve({1.0, 2.0});
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(x, (std::vector<double>{2.0, 1.0}));
  EXPECT_EQ(out.rfind("\n\nENTERING MA27CD WITH N=2 LA=", 0), 0u);
  EXPECT_NE(out.find("BLOCK PIVOT = 1 NROWS = 2 NCOLS = 2COLUMN INDICES = -2 1\n"
                     "REAL ENTRIES .. EACH ROW STARTS ON A NEW LINE\n"),
            std::string::npos);
  EXPECT_NE(out.find("RHS 1.000000e+00 2.000000e+00\n"), std::string::npos);
  EXPECT_NE(out.find("\n\nLEAVING MA27CD WITH\nRHS 2.000000e+00 1.000000e+00\n"),
            std::string::npos);
}

TEST(Ma27Solve, NoPivotsGiveAZeroSolution) {
  const int64_t n = 3, la = 1, liw = 1, maxfrt = 1, nsteps = 1;
  const double a[1] = {0.0};
  // A block count of zero means that there are no pivots, and the whole right-hand side is then
  // cleared instead of being passed through. INFO(1) starts at -1 to show that the solve sets it.
  const int64_t iw[1] = {0};
  int64_t icntl[30], info[20] = {-1}, iw1[1];
  double cntl[5], w[1];
  ma27Defaults(icntl, cntl);
  std::vector<double> rhs = {1.0, -2.0, 3.0};
  MA27CD(&n, a, &la, iw, &liw, w, &maxfrt, rhs.data(), iw1, &nsteps, icntl, info);
  EXPECT_EQ(rhs, std::vector<double>(3, 0.0));
  EXPECT_EQ(info[0], 0);
}

// Solves on one factorisation from several threads, each with its own work
// arrays, match the serial solves exactly.
TEST(Ma27Solve, ConcurrentSolvesMatchSerialOnes) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::kktMatrix(600, 250, 4, 1e-8, 31);
  Ma27Run run(zc.get());
  run.analyse(a);
  run.factorise(a);
  ASSERT_EQ(run.info[0], 0);
  const int threads = 8;
  std::vector<std::vector<double>> rhs(threads), serial(threads), parallel(threads);
  for (int t = 0; t < threads; ++t) {
    rhs[t] = ldlt_test::randomVector(a.n, 100 + t);
    serial[t] = run.solve(rhs[t]);
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    // The index t is captured by value because the loop goes on changing it. Each thread writes
    // only its own element of a vector sized beforehand, so no lock is needed, and the repetitions
    // make overlapping solves more likely.
    pool.emplace_back([&, t] {
      for (int rep = 0; rep < 5; ++rep) parallel[t] = run.solve(rhs[t]);
    });
  }
  for (std::thread &th : pool) th.join();
  for (int t = 0; t < threads; ++t) {
    EXPECT_EQ(parallel[t], serial[t]);
    EXPECT_LE(ldlt_test::scaledResidual(a, serial[t], rhs[t]), 1e-10);
  }
}

}  // namespace
