// The L-BFGS pair store: the compact product against the matrix assembled
// densely from the pairs, the circular slots, the restore after a failed
// factorisation, the negative-curvature floor and the theta rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

#include "activeset/quasinewton/lbfgs.h"
#include "activeset/quasinewton/quasi_newton_memory.h"
#include "context/alloc.h"
#include "activeset/dense_algebra.h"
#include "linalg/random.h"
#include "solve/option_consistency_steps.h"
#include "zorvan_params.h"
#include "support/test_support.h"

namespace {

using qntest::Mat;
using qntest::Vec;

// Feeds curvature pairs to the L-BFGS store and compares its state with values computed
// independently. PairSource makes each (s, y), the fixture passes it to lbfgsMiddleFactor, and
// lbfgsHessVecProduct reads the resulting B back one vector at a time. compactDense builds the
// same B from plain vectors as the reference. Each fixture test has to call setUp first, because
// it allocates the arrays and the work block that the updates and products use. The last test goes
// through setUpQuasiNewtonMemory instead and checks sizes and pointers.
constexpr int kN = 5;

// A pair from a fixed convex quadratic (y = A s, A SPD) plus a seeded
// perturbation, so that the pairs differ in curvature.
struct PairSource {
  int32_t seed = 12345;
  Mat a{kN, kN};
  PairSource() {
    for (int i = 0; i < kN; ++i) {
      // The diagonal runs from 4 to 8, and the off-diagonal entries of a row sum to at most about
      // 1.28 (row 0: 1/2 + 1/3 + 1/4 + 1/5), so A is diagonally dominant and hence positive
      // definite.
      for (int j = 0; j < kN; ++j) a(i, j) = i == j ? 4.0 + i : 1.0 / (1.0 + i + j);
    }
  }
  void next(Vec &s, Vec &y) {
    s.assign(kN, 0.0);
    for (double &v : s) v = 2.0 * randomUniform(&seed) - 1.0;
    y = qntest::times(a, s);
    for (double &v : y) v += 0.1 * (randomUniform(&seed) - 0.5);
  }
};

class LbfgsStore : public ::testing::Test {
 protected:
  // Not the gtest SetUp hook: tests call it themselves to choose lmsize. A second call on the same
  // context starts again with an empty store.
  LbfgsMemory &setUp(int lmsize) {
    LbfgsMemory &mem = quasiNewtonMemory(zc.get());
    allocQuasiNewtonArrays(zc.get(), mem, kN, 1, lmsize);
    lmWorkAlloc(zc.get());
    return mem;
  }
  int add(LbfgsMemory &mem, const Vec &s, const Vec &y, int iteration) {
    // The pair only points at s and y, and carries the products in the order s^T y, y^T y, s^T s.
    const LbfgsPair pr{s.data(), y.data(), qntest::dot(s, y), qntest::dot(y, y), qntest::dot(s, s)};
    return lbfgsMiddleFactor(zc.get(), mem, kN, pr, iteration);
  }
  Vec product(const LbfgsMemory &mem, const Vec &v) {
    Vec out(kN);
    lbfgsHessVecProduct(zc.get(), mem, kN, v.data(), out.data());
    return out;
  }
  zvtest::ContextFixture zc;
};

// B = theta I - W K^-1 W^T from the given chronological pairs.
Mat compactDense(const std::vector<Vec> &S, const std::vector<Vec> &Y, double theta) {
  const int p = static_cast<int>(S.size());
  Mat k(2 * p, 2 * p), w(kN, 2 * p);
  for (int i = 0; i < p; ++i) {
    k(i, i) = -qntest::dot(S[i], Y[i]);
    for (int j = 0; j < p; ++j) {
      // K = [-D, L^T; L, theta S^T S], where L holds only products of an s with an older y (j <
      // i). With one pair L is zero.
      if (j < i) k(p + i, j) = k(j, p + i) = qntest::dot(S[i], Y[j]);
      k(p + i, p + j) = theta * qntest::dot(S[i], S[j]);
    }
    for (int r = 0; r < kN; ++r) {
      w(r, i) = Y[i][r];
      w(r, p + i) = theta * S[i][r];
    }
  }
  Mat b(kN, kN);
  for (int c = 0; c < kN; ++c) {
    Vec wt(2 * p);
    for (int j = 0; j < 2 * p; ++j) wt[j] = w(c, j);
    // Solving K z = W^T e_c gives column c of B as theta e_c - W z, without forming K^-1.
    const Vec z = qntest::solve(k, wt);
    for (int r = 0; r < kN; ++r) {
      double v = r == c ? theta : 0.0;
      for (int j = 0; j < 2 * p; ++j) v -= w(r, j) * z[j];
      b(r, c) = v;
    }
  }
  return b;
}

TEST_F(LbfgsStore, CompactProductEqualsDenseFormAfterWrapping) {
  for (int lmsize : {1, 3}) {
    SCOPED_TRACE(lmsize);
    LbfgsMemory &mem = setUp(lmsize);
    PairSource src;
    std::vector<Vec> S, Y;
    Vec s, y;
    const Vec e0{1, 0, 0, 0, 0};
    EXPECT_EQ(product(mem, e0), e0);  // no pairs yet: B = I
    // Three updates more than there are slots force overwriting: 4 pairs into 1 slot, then 6 into
    // 3.
    for (int k = 1; k <= lmsize + 3; ++k) {
      src.next(s, y);
      ASSERT_EQ(add(mem, s, y, k), 0);
      S.push_back(s);
      Y.push_back(y);
    }
    EXPECT_EQ(mem.lbfgsPairCount, lmsize);
    EXPECT_EQ(mem.lbfgsUpdateCount, lmsize + 3);
    // Slot numbers are 1-based. For lmsize 3 the sixth update lands in slot 5 % 3 + 1 = 3, and the
    // oldest pair is in slot 3 % 3 + 1 = 1.
    EXPECT_EQ(mem.lbfgsNewest, (lmsize + 2) % lmsize + 1);
    EXPECT_EQ(mem.lbfgsOldest, mem.lbfgsNewest % lmsize + 1);
    const std::vector<Vec> lastS(S.end() - lmsize, S.end()), lastY(Y.end() - lmsize, Y.end());
    // Theta is taken from the store, so this comparison covers the product and not the choice of
    // theta.
    const Mat b = compactDense(lastS, lastY, mem.lbfgsTheta);
    for (int c = 0; c < kN; ++c) {
      Vec e(kN, 0.0);
      e[c] = 1.0;
      const Vec col = product(mem, e);
      for (int r = 0; r < kN; ++r) EXPECT_NEAR(col[r], b(r, c), 1e-10 * (1.0 + std::fabs(b(r, c))));
    }
    // Secant condition of the newest pair.
    const Vec bs = product(mem, S.back());
    for (int r = 0; r < kN; ++r) EXPECT_NEAR(bs[r], Y.back()[r], 1e-9);
  }
}

TEST_F(LbfgsStore, FailedFactorisationRestoresStoreAndFreesTheSlot) {
  LbfgsMemory &mem = setUp(3);
  PairSource src;
  Vec s, y;
  for (int k = 1; k <= 2; ++k) {
    src.next(s, y);
    ASSERT_EQ(add(mem, s, y, k), 0);
  }
  // R is 6 by 6 for three pairs, hence 36 entries.
  const Vec S0(mem.lbfgsS, mem.lbfgsS + 3 * kN), Y0(mem.lbfgsY, mem.lbfgsY + 3 * kN), R0(mem.lbfgsR, mem.lbfgsR + 36);
  const LbfgsWork work0 = *mem.lbfgsWork;
  const LbfgsMemory mem0 = mem;
  // The square of 1e160 exceeds the double range, so s^T s is infinite and the factorisation has
  // to fail.
  Vec huge(kN, 1e160);
  src.next(s, y);
  EXPECT_GT(add(mem, huge, y, 3), 0);
  EXPECT_EQ(Vec(mem.lbfgsS, mem.lbfgsS + 3 * kN), S0);
  EXPECT_EQ(Vec(mem.lbfgsY, mem.lbfgsY + 3 * kN), Y0);
  EXPECT_EQ(Vec(mem.lbfgsR, mem.lbfgsR + 36), R0);
  EXPECT_EQ(std::memcmp(&work0, mem.lbfgsWork, sizeof(LbfgsWork)), 0);
  EXPECT_EQ(mem.lbfgsTheta, mem0.lbfgsTheta);
  EXPECT_EQ(mem.lbfgsUpdateCount, 2);
  EXPECT_EQ(mem.lbfgsPairCount, 2);
  EXPECT_EQ(mem.lbfgsNewest, 2);
  // Repeating iteration 3 with a usable pair must take slot 3, the one the failed update would
  // have filled.
  ASSERT_EQ(add(mem, s, y, 3), 0);
  EXPECT_EQ(mem.lbfgsNewest, 3);
  // S is stored by variable with stride lmsize, so variable 0 in slot 3 is at index 0 * 3 + 2.
  EXPECT_EQ(mem.lbfgsS[0 * 3 + 2], s[0]);
}

TEST_F(LbfgsStore, NegativeCurvatureIsStoredWithFlooredDiagonal) {
  LbfgsMemory &mem = setUp(2);
  // Here s^T y = -2 and y^T y = 5, so D[0] must be 5, while theta stays 1.
  const Vec s{1, 0, 0, 0, 0}, y{-2, 1, 0, 0, 0};
  ASSERT_EQ(add(mem, s, y, 1), 0);
  EXPECT_EQ(mem.lbfgsPairCount, 1);
  EXPECT_DOUBLE_EQ(mem.lbfgsWork->D[0], qntest::dot(y, y));
  EXPECT_EQ(mem.lbfgsTheta, 1.0);
}

TEST_F(LbfgsStore, LinearVariableHasZeroPairEntriesAndProductRow) {
  LbfgsMemory &mem = setUp(2);
  allocInts(zc.get(), &zc->pre_linearVar, kN);
  zc->pre_linearVar[1] = 1;
  PairSource src;
  Vec s, y;
  // Three pairs in two slots, so the zeros must also survive an overwrite.
  for (int k = 1; k <= 3; ++k) {
    src.next(s, y);
    ASSERT_EQ(add(mem, s, y, k), 0);
  }
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(mem.lbfgsS[1 * 2 + j], 0.0);
    EXPECT_EQ(mem.lbfgsY[1 * 2 + j], 0.0);
  }
  // Exactly zero means that even the theta * v term is dropped for a linear variable.
  EXPECT_EQ(product(mem, Vec{1, 1, 1, 1, 1})[1], 0.0);
}

// Dynamic scaling past lmsize keeps theta in [min(a, b), b] and falls back
// to min(a, b) every tenth iteration.
TEST_F(LbfgsStore, DynamicThetaStaysInItsBracket) {
  LbfgsMemory &mem = setUp(2);
  zc->options.bfgs_scaling = 0;
  PairSource src;
  Vec s, y;
  for (int k = 1; k <= 31; ++k) {
    src.next(s, y);
    ASSERT_EQ(add(mem, s, y, k), 0);
    // For s^T y > 0, Cauchy-Schwarz gives a <= b.
    const double sy = qntest::dot(s, y), a = sy / qntest::dot(s, s), b = qntest::dot(y, y) / sy;
    if (k <= 2) {
      EXPECT_DOUBLE_EQ(mem.lbfgsTheta, std::min(1.0, a));
      continue;
    }
    EXPECT_GE(mem.lbfgsTheta, std::min(a, b));
    EXPECT_LE(mem.lbfgsTheta, b);
    if (k % 10 == 0) {
      EXPECT_DOUBLE_EQ(mem.lbfgsTheta, std::min(a, b)) << k;
    }
  }
}

}  // namespace

namespace {

// The set-up of a solve sizes the store for the resolved hessopt and keeps
// the work block across set-ups.
TEST(QuasiNewtonSetUp, SizesTheStoreForTheResolvedHessopt) {
  zvtest::ContextFixture zc;
  zc->pre_n = 4;
  zc->pre_nnzJ = 3;
  zc->options.lmsize = 5;
  zc->resolvedHessopt = ZV_HESSOPT_LBFGS;
  setUpQuasiNewtonMemory(zc.get());
  ASSERT_NE(zc->lbfgsMemory, nullptr);
  LbfgsMemory &mem = *zc->lbfgsMemory;
  EXPECT_EQ(mem.lmsize, 5);
  // Two columns per pair: 2 * 5 = 10.
  EXPECT_EQ(mem.lbfgsLdR, 10);
  EXPECT_EQ(mem.lbfgsPairCount, 0);
  EXPECT_EQ(mem.lbfgsTheta, 1.0);
  EXPECT_NE(mem.lbfgsS, nullptr);
  EXPECT_NE(mem.prevJac, nullptr);
  EXPECT_EQ(zc->lbfgsRows, 4);
  EXPECT_EQ(zc->lbfgsCols, 10);
  lmWorkAlloc(zc.get());
  const LbfgsWork *work = mem.lbfgsWork;
  // The second set-up reuses the context, so the pair arrays must go while the work pointer taken
  // above stays the same.
  zc->resolvedHessopt = ZV_HESSOPT_BFGS;
  setUpQuasiNewtonMemory(zc.get());
  EXPECT_EQ(mem.lbfgsS, nullptr);
  EXPECT_NE(mem.lagGradNew, nullptr);
  EXPECT_EQ(mem.lbfgsWork, work);
  EXPECT_EQ(zc->lbfgsCols, 1);
}

}  // namespace
