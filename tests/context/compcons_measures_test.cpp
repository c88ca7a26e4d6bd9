#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/compcons_measures.h"
#include "support/test_support.h"

namespace {

// A presolved problem with the pairs (first[i], second[i]) over n variables,
// its arrays owned by the test.
class Measures : public ::testing::Test {
 protected:
  void setPairs(int n, std::vector<int> a, std::vector<int> b) {
    first = std::move(a);
    second = std::move(b);
    zc->pre_n = n;
    zc->pre_ncc = static_cast<int>(first.size());
    zc->pre_ccIndexList1 = first.data();
    zc->pre_ccIndexList2 = second.data();
    zc->pre_isMpec = 1;
  }
  void setPattern(std::vector<int> rows, std::vector<int> cols) {
    hessRows = std::move(rows);
    hessCols = std::move(cols);
    zc->pre_nnzH = static_cast<int64_t>(hessRows.size());
    zc->pre_hessIndexVars1 = hessRows.data();
    zc->pre_hessIndexVars2 = hessCols.data();
  }
  ~Measures() override {
    // The test owns these; the context owns the coupling map.
    zc->pre_ccIndexList1 = zc->pre_ccIndexList2 = nullptr;
    zc->pre_hessIndexVars1 = zc->pre_hessIndexVars2 = nullptr;
    zc->kktRowStarts = nullptr;
    zc->kktValues = nullptr;
    zc->kktAddedDiag = nullptr;
  }
  std::vector<int64_t> positions() const { return std::vector<int64_t>(zc->ccHessPos, zc->ccHessPos + zc->pre_ncc); }

  zvtest::ContextFixture zc;
  std::vector<int> first, second, hessRows, hessCols;
};

TEST_F(Measures, CouplingPositionInThePackedTriangle) {
  const int n = 4;
  setPairs(n, {3, 0}, {1, 2});
  for (int hessopt : {2, 3}) {
    zc->resolvedHessopt = hessopt;
    zc->pre_nnzH = n * (n + 1) / 2;
    ASSERT_EQ(mapCompConsHessian(zc.get()), 0);
    // The upper triangle stored row by row, counted out entry by entry.
    std::vector<int> expected(zc->pre_nnzH, -1);
    int64_t pos = 0;
    for (int r = 0; r < n; ++r) {
      for (int c = r; c < n; ++c, ++pos) {
        if (r == 1 && c == 3) expected[pos] = 0;
        if (r == 0 && c == 2) expected[pos] = 1;
      }
    }
    EXPECT_EQ(std::vector<int>(zc->hessEntryPair, zc->hessEntryPair + zc->pre_nnzH), expected);
    EXPECT_EQ(positions(), (std::vector<int64_t>{6, 2}));
    EXPECT_EQ(zc->ccExtraCount, 0);
  }
}

// Pattern (0,0) (0,2) (1,1) (2,2); pair (2, 0) lies on entry 1, pair (1, 3)
// has no entry. Rows of the KKT upper triangle: row 0 = entries 0 and 1,
// row 1 = entry 2 then the coupling slot of (1, 3), row 2 = entry 3, row 3 =
// its added diagonal slot.
class KktCoupling : public Measures {
 protected:
  KktCoupling() {
    setPairs(4, {2, 1}, {0, 3});
    setPattern({0, 0, 1, 2}, {0, 2, 1, 2});
    zc->kktDim = 4;
    zc->kktRowStarts = rowStarts.data();
    zc->kktAddedDiag = addedDiag.data();
    zc->kktAddedDiagCount = 4;
    zc->kktExtraBase = 5;
    zc->mpecPenalty = 7.0;
  }
  std::vector<int64_t> rowStarts{1, 3, 5, 6, 7};
  std::vector<int> addedDiag{0, 0, 0, 1};
};

TEST_F(KktCoupling, PatternEntriesAndSlotsBeyondThePattern) {
  zc->resolvedHessopt = 1;
  ASSERT_EQ(mapCompConsHessian(zc.get()), 0);
  EXPECT_EQ(positions(), (std::vector<int64_t>{1, 4 + 5}));
  EXPECT_EQ(std::vector<int>(zc->hessEntryPair, zc->hessEntryPair + 4), (std::vector<int>{-1, 0, -1, -1}));
  EXPECT_EQ(zc->ccExtraCount, 1);

  struct Case {
    int hessopt;
    int unitCoupling;
    std::vector<double> expected;
  } cases[] = {
      {1, 0, {10, 27, 30, 7, 40, 50}},
      {7, 1, {10, 21, 30, 1, 40, 50}},
      {4, 0, {10, 20, 30, 99, 40, 50}},  // products only: the matrix is left alone
  };
  for (const Case &c : cases) {
    std::vector<double> values{10, 20, 30, 99, 40, 50};
    zc->kktValues = values.data();
    zc->resolvedHessopt = c.hessopt;
    zc->mpecUnitCoupling = c.unitCoupling;
    addCompConsToKkt(zc.get());
    EXPECT_EQ(values, c.expected) << c.hessopt;
  }
}

TEST_F(KktCoupling, LimitedMemorySlotsFollowTheHessianBlock) {
  zc->resolvedHessopt = 6;
  setPattern({}, {});
  ASSERT_EQ(mapCompConsHessian(zc.get()), 0);
  EXPECT_EQ(positions(), (std::vector<int64_t>{5, 6}));
  EXPECT_EQ(zc->ccExtraCount, 2);
}

TEST_F(KktCoupling, HessianProductAddsTheCouplingMatrix) {
  const std::vector<double> v{1.0, 2.0, 3.0, 4.0};
  for (int hessopt : {1, 4, 5}) {
    zc->resolvedHessopt = hessopt;
    std::vector<double> out{0.5, -1.0, 0.0, 2.0};
    std::vector<double> expected = out;
    if (hessopt != 4) {
      // Dense coupling matrix: c at (a, b) and (b, a) of every pair.
      std::vector<std::vector<double>> couple(4, std::vector<double>(4, 0.0));
      for (size_t i = 0; i < first.size(); ++i) couple[first[i]][second[i]] = couple[second[i]][first[i]] = 7.0;
      for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) expected[r] += couple[r][col] * v[col];
      }
    }
    addCompConsHessProduct(zc.get(), v.data(), out.data());
    EXPECT_EQ(out, expected) << hessopt;
  }
}

TEST_F(Measures, MultiplierEstimates) {
  // Pair 0 with x0 > x1: lambda makes the corrected g1 vanish. Pair 1 at
  // the origin keeps its (negative, so zeroed) multiplier and leaves g alone.
  // Pair 2 with x5 > x4: the estimate -g4 / x5 is negative and becomes 0.
  setPairs(6, {0, 2, 4}, {1, 3, 5});
  const std::vector<double> x{2.0, 0.5, 0.0, 0.0, 0.25, 4.0};
  std::vector<double> lambda{9.0, -2.0, 3.0};
  std::vector<double> g{1.0, -3.0, 0.5, -1.0, 2.0, 1.0};
  double gradNorm = 0.0, multError = 0.0;
  estimateCompConsMultipliers(zc.get(), x.data(), lambda.data(), g.data(), &gradNorm, &multError);
  EXPECT_EQ(lambda, (std::vector<double>{1.5, 0.0, 0.0}));
  EXPECT_EQ(g, (std::vector<double>{1.75, 0.0, 0.5, -1.0, 2.0, 1.0}));
  EXPECT_EQ(gradNorm, 2.0);
  EXPECT_EQ(multError, 1.0);  // min(|1.5 * 1|, |1|, |1.5|)

  std::vector<double> nanLambda{std::nan(""), std::nan(""), std::nan("")};
  std::vector<double> g2{1.0, -3.0, 0.5, -1.0, 2.0, 1.0};
  EXPECT_EQ(compConsGradNorm(zc.get(), x.data(), nanLambda.data(), g2.data()), 2.0);
  EXPECT_EQ(nanLambda, (std::vector<double>{1.5, 0.0, 0.0}));

  const std::vector<double> fixed{0.5, 3.0, 100.0};
  EXPECT_EQ(compConsMultiplierError(zc.get(), x.data(), fixed.data()), 1.0);  // min(0.5, 1, 0.5), 0, min(100, 1, 100)
  EXPECT_EQ(compConsMaxProduct(zc.get(), x.data()), 1.0);
}

TEST_F(Measures, ComplementarityErrorAndLargestProduct) {
  setPairs(4, {0, 2}, {1, 3});
  const std::vector<double> apart{-1.0, 5.0, -1.0, 5.0};
  EXPECT_EQ(compConsError(zc.get(), 2, first.data(), second.data(), apart.data()), 0.0);
  EXPECT_EQ(compConsMaxProduct(zc.get(), apart.data()), 0.0);
  const std::vector<double> x{0.3, 0.7, 2.0, 0.1};
  EXPECT_EQ(compConsError(zc.get(), 2, first.data(), second.data(), x.data()), 0.3);
  EXPECT_EQ(compConsError(zc.get(), 0, first.data(), second.data(), x.data()), 0.0);
  EXPECT_DOUBLE_EQ(compConsMaxProduct(zc.get(), x.data()), 0.21);
}

// A point that is not yet complementary, after a few iterations whose pair
// products did not fall.
class PenaltyUpdate : public Measures {
 protected:
  PenaltyUpdate() {
    setPairs(2, {0}, {1});
    zc->pre_objType = 1;
    zc->nIters = 3;
    zc->mpecCompError = 1.0;
    zc->feasErrorScale = 1.0;
    zc->barrierMuPow = 0.01;
    zc->mpecProductSumPrev = 0.5;
    zc->barrierOptError = 0.1;
    zc->mpecRefOptError = 0.2;
    zc->mpecRefOptErrorFloor = 0.05;
  }
  const std::vector<double> x{1.0, 0.5};  // product 0.5
};

TEST_F(PenaltyUpdate, RaisedTenfoldUpToTheCap) {
  zc->mpecPenalty = 1e19;
  zc->mpecPenaltyStall = 4;
  compConsProductSum(zc.get(), x.data());
  EXPECT_EQ(zc->mpecProductSum, 0.5);
  EXPECT_EQ(zc->mpecProductSumPrev, 0.5);
  EXPECT_EQ(zc->mpecPenalty, 1e20);
  EXPECT_EQ(zc->mpecPenaltyStall, 0);
  EXPECT_EQ(zc->mpecRefOptError, 0.1);
  // At the cap the penalty stays and the stall count rises.
  compConsProductSum(zc.get(), x.data());
  EXPECT_EQ(zc->mpecPenalty, 1e20);
  EXPECT_EQ(zc->mpecPenaltyStall, 1);

  zc->mpecPenalty = 5e19;
  compConsProductSum(zc.get(), x.data());
  EXPECT_EQ(zc->mpecPenalty, 1e20);
}

TEST_F(PenaltyUpdate, HeldWhileOptimalityGetsWorseOrProductsFall) {
  struct Case {
    const char *what;
    double optError;
    int force;
    double prevSum;
    double penaltyAfter;
  } cases[] = {
      {"optimality error above the reference", 0.3, 0, 0.5, 10.0},
      {"forced raise", 0.3, 1, 0.5, 100.0},
      {"products fell by more than a tenth", 0.1, 0, 0.6, 10.0},
  };
  for (const Case &c : cases) {
    zc->mpecPenalty = 10.0;
    zc->mpecPenaltyStall = 0;
    zc->mpecRefOptError = 0.2;
    zc->barrierOptError = c.optError;
    zc->mpecForceIncrease = c.force;
    zc->mpecProductSumPrev = c.prevSum;
    compConsProductSum(zc.get(), x.data());
    EXPECT_EQ(zc->mpecPenalty, c.penaltyAfter) << c.what;
    EXPECT_EQ(zc->mpecPenaltyStall, c.penaltyAfter == 10.0 ? 1 : 0) << c.what;
  }
  // Optimality got better than the floor: the reference stops at the floor.
  zc->mpecForceIncrease = 1;
  zc->barrierOptError = 0.01;
  compConsProductSum(zc.get(), x.data());
  EXPECT_EQ(zc->mpecRefOptError, 0.05);
  // A constant objective leaves everything alone.
  zc->pre_objType = -1;
  zc->mpecProductSum = -1.0;
  compConsProductSum(zc.get(), x.data());
  EXPECT_EQ(zc->mpecProductSum, -1.0);
}

}  // namespace
