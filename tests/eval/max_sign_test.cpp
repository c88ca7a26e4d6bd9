// Sign changes of a maximisation in the algorithm space.
#include <gtest/gtest.h>

#include <vector>

#include "eval/max_sign.h"
#include "support/test_support.h"

namespace {

// Checks that the sign changes of a maximisation are made in place and recorded as bits in
// transformState. AlgArrays owns small sample arrays and view() lends them to the negate
// functions, so the tests read the results from the struct itself. The multipliers change sign
// with each evaluation kind, while the Hessian part depends on the context's mode and solve state.
// The last test covers the sum of products over complementarity pairs.
struct AlgArrays {
  double obj = 2.0;
  std::vector<double> lambda{1.0, -2.0, 3.0};  // m = 1, n = 2
  std::vector<double> objGrad{4.0, -5.0};
  std::vector<double> hess{6.0, 7.0, 8.0};
  std::vector<double> hessVec{9.0, 10.0};
  // The view points into this object, so it must not outlive it; arrays these tests do not need
  // are null.
  EvalArrays view() {
    return {nullptr, lambda.data(), &obj, nullptr, objGrad.data(), nullptr, hess.data(), hessVec.data()};
  }
};

TEST(MaxSign, EvaluationSignChangesAndTheirBits) {
  zvtest::ContextFixture zc;
  AlgArrays a;
  negateFCEval(zc.get(), 2, 1, a.view());
  EXPECT_EQ(a.obj, -2.0);
  EXPECT_EQ(a.lambda, (std::vector<double>{-1.0, 2.0, -3.0}));
  EXPECT_EQ(zc->transformState, SIGN_OBJECTIVE | SIGN_MULTIPLIERS);

  // Only the bits are reset. The multipliers are still negated from the first call, so the next
  // one brings them back to 1, -2, 3.
  zc->transformState = 0;
  negateGAEval(zc.get(), 2, 1, a.view());
  EXPECT_EQ(a.objGrad, (std::vector<double>{-4.0, 5.0}));
  EXPECT_EQ(a.lambda, (std::vector<double>{1.0, -2.0, 3.0}));
  EXPECT_EQ(zc->transformState, SIGN_MULTIPLIERS | SIGN_OBJ_GRADIENT);

  // The sizes come in the other order here: m = 1, then n = 2.
  restoreMultiplierSign(zc.get(), 1, 2, a.lambda.data());
  EXPECT_EQ(zc->transformState, SIGN_OBJ_GRADIENT);
  EXPECT_EQ(a.lambda, (std::vector<double>{-1.0, 2.0, -3.0}));
}

// The Hessian part changes sign only for a pending request of the
// resolved Hessian mode; the multipliers always do.
TEST(MaxSign, HessianPartFollowsThePendingRequest) {
  struct Case {
    int hessopt;
    int solveState;
    bool hess, hessVec;
    int32_t bits;
  };
  // With hessopt 1, state 3 negates the Hessian but state 2 leaves it alone; hessopt 5 negates the
  // product instead, in states 7 and 9.
  const std::vector<Case> cases{
      {1, 3, true, false, SIGN_MULTIPLIERS | SIGN_HESSIAN},
      {7, 8, true, false, SIGN_MULTIPLIERS | SIGN_HESSIAN},
      {5, 7, false, true, SIGN_MULTIPLIERS | SIGN_HESSIAN_VECTOR},
      {5, 9, false, true, SIGN_MULTIPLIERS | SIGN_HESSIAN_VECTOR},
      {1, 2, false, false, SIGN_MULTIPLIERS},
      {5, 3, false, false, SIGN_MULTIPLIERS},
      {2, 3, false, false, SIGN_MULTIPLIERS},
  };
  for (const Case &k : cases) {
    zvtest::ContextFixture zc;
    zc->resolvedHessopt = k.hessopt;
    zc->solveState = k.solveState;
    AlgArrays a;
    negateHEval(zc.get(), 2, 1, 3, a.view());
    EXPECT_EQ(a.lambda[0], -1.0);
    // The last of the three entries is checked, so a loop that stops early fails.
    EXPECT_EQ(a.hess[2], k.hess ? -8.0 : 8.0) << k.hessopt << " " << k.solveState;
    EXPECT_EQ(a.hessVec[1], k.hessVec ? -10.0 : 10.0) << k.hessopt << " " << k.solveState;
    EXPECT_EQ(zc->transformState, k.bits) << k.hessopt << " " << k.solveState;
  }
}

TEST(MaxSign, ComplementarityProductSum) {
  zvtest::ContextFixture zc;
  const double x[] = {1.0, 2.0, 3.0, 4.0};
  EXPECT_EQ(compProductSum(zc.get(), x), 0.0);
  // The lists pair up by position: (0, 1) and (2, 3) give 1 * 2 + 3 * 4 = 14.
  int first[] = {0, 2};
  int second[] = {1, 3};
  zc->pre_ncc = 2;
  zc->pre_ccIndexList1 = first;
  zc->pre_ccIndexList2 = second;
  EXPECT_EQ(compProductSum(zc.get(), x), 14.0);
  // The lists are local arrays, so they are detached before the context is torn down.
  zc->pre_ncc = 0;
  zc->pre_ccIndexList1 = zc->pre_ccIndexList2 = nullptr;
}

}  // namespace
