// The Woodbury correction of the L-BFGS KKT solves: a solve with theta I in
// the Hessian block, corrected, equals a dense solve with the L-BFGS matrix
// there, serially, with OpenMP threads and without a KKT matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "activeset/quasinewton/lbfgs.h"
#include "activeset/quasinewton/lbfgs_kkt_correction.h"
#include "activeset/quasinewton/quasi_newton_memory.h"
#include "activeset/dense_algebra.h"
#include "support/test_support.h"

namespace {

using qntest::Mat;
using qntest::Vec;

constexpr int kN = 4, kM = 2, kK = kN + kM;

class LbfgsKkt : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    mem = &quasiNewtonMemory(zc.get());
    // The memory holds three pairs and the loop below feeds five, so the tests run on a memory
    // that has already dropped its oldest pairs.
    allocQuasiNewtonArrays(zc.get(), *mem, kN, 1, 3);
    lmWorkAlloc(zc.get());
    // Each entry is a pair s, y with s'y > 0, which keeps the L-BFGS matrix positive definite; the
    // first gives 3 + 0.5 + 0 + 2 = 5.5.
    const double pairs[5][2][kN] = {{{1, 0.5, 0, -1}, {3, 1, 0.2, -2}},
                                    {{0, 1, 1, 0.5}, {0.5, 2.5, 2, 1}},
                                    {{-1, 0.2, 0.5, 1}, {-2, 0.1, 1.5, 3}},
                                    {{0.3, -1, 0.4, 0}, {1, -2, 1, 0.2}},
                                    {{0.5, 0.5, -0.5, 0.5}, {1.5, 1, -1, 2}}};
    for (int k = 0; k < 5; ++k) {
      const Vec s(pairs[k][0], pairs[k][0] + kN), y(pairs[k][1], pairs[k][1] + kN);
      // The pair only points at s and y, which end with this pass of the loop, so the pointers
      // must not be used after the call.
      const LbfgsPair pr{s.data(), y.data(), qntest::dot(s, y), qntest::dot(y, y), qntest::dot(s, s)};
      ASSERT_EQ(lbfgsMiddleFactor(zc.get(), *mem, kN, pr, k + 1), 0);
    }
  }
  // The KKT matrix with the given Hessian block and two constraint rows.
  Mat kkt(const Mat &h) const {
    Mat a(kK, kK);
    const double jac[kM][kN] = {{1, 2, 0, -1}, {0, 1, 1, 3}};
    for (int i = 0; i < kN; ++i) {
      for (int j = 0; j < kN; ++j) a(i, j) = h(i, j);
    }
    for (int r = 0; r < kM; ++r) {
      // Fills both triangles at once. The lower right block is not written and counts on a new Mat
      // being zero.
      for (int j = 0; j < kN; ++j) a(kN + r, j) = a(j, kN + r) = jac[r][j];
    }
    return a;
  }
  // Builds the matrix column by column from products with unit vectors, so the reference solves
  // use the same stored pairs as the correction.
  Mat lbfgsMatrix() const {
    Mat b(kN, kN);
    for (int c = 0; c < kN; ++c) {
      Vec e(kN, 0.0), col(kN);
      e[c] = 1.0;
      lbfgsHessVecProduct(zc.get(), *mem, kN, e.data(), col.data());
      for (int r = 0; r < kN; ++r) b(r, c) = col[r];
    }
    return b;
  }
  Mat thetaIdentity() const {
    Mat t(kN, kN);
    for (int i = 0; i < kN; ++i) t(i, i) = mem->lbfgsTheta;
    return t;
  }
  zvtest::ContextFixture zc;
  LbfgsMemory *mem = nullptr;
};

TEST_P(LbfgsKkt, CorrectedSolveEqualsDenseSolveWithLbfgsBlock) {
  allocLmKktArrays(zc.get(), *mem, 6, kK);
  const Mat a0 = kkt(thetaIdentity());
  // One counter per thread lets the callback run in parallel without a lock; the thread index must
  // stay below sys.threads.
  std::vector<int> threadsSeen(GetParam(), 0);
  LmKktSystem sys;
  sys.threads = GetParam();
  sys.solve = [&](double *rhs, int thread) {
    ++threadsSeen[thread];
    const Vec x = qntest::solve(a0, Vec(rhs, rhs + kK));
    std::copy(x.begin(), x.end(), rhs);
  };
  // The update must come before the correction, which reuses what it stored. The solves run
  // against theta I, and the correction then accounts for the low-rank rest of the L-BFGS matrix.
  lmKKTupdate(zc.get(), *mem, kN, sys);
  int solves = 0;
  for (int t : threadsSeen) solves += t;
  EXPECT_EQ(solves, 6);  // one per column of W
  const Vec b{1, -2, 0.5, 3, 1, -1};
  const Vec expected = qntest::solve(kkt(lbfgsMatrix()), b);
  Vec x = qntest::solve(a0, b);
  lmKKTcorrect(zc.get(), *mem, kN, x.data());
  for (int i = 0; i < kK; ++i) EXPECT_NEAR(x[i], expected[i], 1e-10);
}

TEST_P(LbfgsKkt, WithoutKktMatrixTheCorrectionInvertsTheLbfgsMatrix) {
  // Without constraint rows the vectors have length kN instead of kK.
  allocLmKktArrays(zc.get(), *mem, 6, kN);
  LmKktSystem sys;
  sys.threads = GetParam();
  sys.noKktMatrix = true;
  sys.solve = [](double *, int) { FAIL() << "no solve without a KKT matrix"; };
  lmKKTupdate(zc.get(), *mem, kN, sys);
  const Vec b{1, -2, 0.5, 3};
  const Vec expected = qntest::solve(lbfgsMatrix(), b);
  Vec x(kN);
  for (int i = 0; i < kN; ++i) x[i] = b[i] / mem->lbfgsTheta;
  lmKKTcorrect(zc.get(), *mem, kN, x.data());
  for (int i = 0; i < kN; ++i) EXPECT_NEAR(x[i], expected[i], 1e-10);
}

// One thread covers the serial path; with four, the six columns do not divide evenly.
INSTANTIATE_TEST_SUITE_P(Threads, LbfgsKkt, ::testing::Values(1, 4));

}  // namespace
