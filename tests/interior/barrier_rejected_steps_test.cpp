// A run whose every trust-region trial is rejected still ends, through
// ZV_solve on HS071: one +Inf constraint value at the first trial left the
// interior point rejecting CG steps for ever (the radius halving towards 0,
// no iteration counted). Rejected steps now count toward maxit and a radius
// spent below its floor ends the step as failed.
#include <gtest/gtest.h>

#include <string>

#include "support/failing_hs071.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kOptimum = 17.0140173;
constexpr int kFirstTrialCall = 5;  // calls 1 to 4 come before the method
constexpr double kHangLimit = 30.0;

zvtest::FailingOutcome solveWithInfAtFirstTrial(int alg, int maxit) {
  zvtest::ContextFixture zc;
  zvtest::FailingHs071 host;
  zvtest::failFunctionsOnce(&host, kFirstTrialCall, zvtest::HostFault::InfConstraint);
  zvtest::buildFailingHs071(zc.get(), &host);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, alg), 0);
  EXPECT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIME, kHangLimit), 0);
  if (maxit > 0) {
    EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, maxit), 0);
  }
  return zvtest::solveFailing(zc.get(), &host);
}

TEST(BarrierRejectedSteps, SpentTrustRadiusEndsTheRejectionsAndTheSolveGoesOn) {
  for (int alg : {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG}) {
    SCOPED_TRACE("algorithm " + std::to_string(alg));
    const zvtest::FailingOutcome r = solveWithInfAtFirstTrial(alg, 0);
    EXPECT_EQ(r.rc, 0) << r.log;
    EXPECT_NEAR(r.f, kOptimum, 1e-5);
    EXPECT_LT(r.functionCalls, 200);
  }
}

TEST(BarrierRejectedSteps, RejectedStepsCountTowardTheIterationLimit) {
  constexpr int kMaxit = 3;
  for (int alg : {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG}) {
    SCOPED_TRACE("algorithm " + std::to_string(alg));
    const zvtest::FailingOutcome r = solveWithInfAtFirstTrial(alg, kMaxit);
    EXPECT_EQ(r.rc, -410) << r.log;
    EXPECT_EQ(r.iterations, 0);  // none accepted
    EXPECT_LE(r.functionCalls, kFirstTrialCall + kMaxit + 1);
  }
}

}  // namespace
