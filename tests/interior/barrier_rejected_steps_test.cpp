// A run whose every trust-region trial is rejected still ends, through
// ZV_solve on HS071: one +Inf constraint value at the start of the run left
// the interior point rejecting CG steps for ever (the radius halving towards
// 0, no iteration counted). Rejected steps now count toward maxit and a
// radius spent below its floor ends the step as failed; an undefined start
// point ends the run at once with -502.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failing_hs071.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kOptimum = 17.0140173;
// Calls 1 to 4 come before the method, 5 evaluates its start point.
constexpr int kFirstTrialCall = 6;
constexpr double kHangLimit = 30.0;

// +Inf in c0 at the first trial; at every call from it with allTrials.
zvtest::FailingOutcome solveWithInfAtFirstTrial(int alg, int maxit, bool allTrials = false) {
  zvtest::ContextFixture zc;
  zvtest::FailingHs071 host;
  zvtest::failFunctionsOnce(&host, kFirstTrialCall, zvtest::HostFault::InfConstraint);
  if (allTrials) host.lastCall = 0;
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

// Every trial undefined: each step is rejected, after a few shorter trials
// of the direct step's line search.
TEST(BarrierRejectedSteps, RejectedStepsCountTowardTheIterationLimit) {
  constexpr int kMaxit = 3;
  constexpr int kTrialsPerStep = 3;
  for (int alg : {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG}) {
    SCOPED_TRACE("algorithm " + std::to_string(alg));
    const zvtest::FailingOutcome r = solveWithInfAtFirstTrial(alg, kMaxit, true);
    EXPECT_EQ(r.rc, -410) << r.log;
    EXPECT_EQ(r.iterations, 0);  // none accepted
    EXPECT_LE(r.functionCalls, kFirstTrialCall - 1 + kTrialsPerStep * kMaxit);
  }
}

// The host cannot evaluate the run's start point (-502 on every call from
// there): -502 after one more try, with that point and its values (it ran
// 140 evaluations of rejected trials to -202). One NaN there passes: the
// second try has the values and the solve goes on.
TEST(BarrierRejectedSteps, UndefinedStartPointEndsWith502) {
  const std::vector<double> shiftedStart{1.99, 4.01, 4.01, 1.99};
  const int startCall = kFirstTrialCall - 1;
  for (int alg : {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG}) {
    for (bool everyCall : {true, false}) {
      SCOPED_TRACE("algorithm " + std::to_string(alg) + (everyCall ? " -502 from the start" : " NaN at the start"));
      zvtest::ContextFixture zc;
      zvtest::FailingHs071 host;
      zvtest::failFunctionsOnce(&host, startCall, everyCall ? zvtest::HostFault::Code : zvtest::HostFault::NanConstraint,
                                -502);
      if (everyCall) host.lastCall = 0;
      zvtest::buildFailingHs071(zc.get(), &host);
      ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, alg), 0);
      const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
      if (!everyCall) {
        EXPECT_EQ(r.rc, 0) << r.log;
        EXPECT_NEAR(r.f, kOptimum, 1e-5);
        continue;
      }
      EXPECT_EQ(r.rc, -502) << r.log;
      EXPECT_EQ(r.functionCalls, startCall + 1);
      EXPECT_NE(r.log.find("ERROR: Could not evaluate objective or constraints at the initial point.\n"),
                std::string::npos)
          << r.log;
      for (size_t j = 0; j < shiftedStart.size(); ++j) EXPECT_NEAR(r.x[j], shiftedStart[j], 1e-12);
      EXPECT_NEAR(r.f, zvtest::hs071At(r.x.data()).f, 1e-9);
    }
  }
}

}  // namespace
