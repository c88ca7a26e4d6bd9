// The evaluations before an algorithm runs (the first evaluation, the
// evaluation for presolve, the interior shift, the start point and its
// retries) through ZV_solve on HS071: a host's stop or routine failure ends
// the solve at once with -504 / -500 and leaves the context usable; the
// evaluation and time limits end it without perturbed retries, at the best
// point evaluated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failing_hs071.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

const std::vector<double> kStart{1, 5, 5, 1};
// The start point moved 0.99 inside its bounds [1, 5] by the interior shift.
const std::vector<double> kShifted{1.99, 4.01, 4.01, 1.99};
constexpr double kOptimum = 17.0140173;
const int kAlgorithms[] = {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG, ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP, ZV_ALG_AL};

void expectPoint(const std::vector<double> &x, const std::vector<double> &want) {
  for (size_t j = 0; j < want.size(); ++j) EXPECT_NEAR(x[j], want[j], 1e-12) << "x" << j;
}

// Calls 1 to 3 come before every algorithm: the first evaluation, the one
// for presolve, then the interior shift (interior point, augmented
// Lagrangian) or the start point's evaluation (active set, SQP).
TEST(StartPhaseEnds, HostStopOrFailureEndsTheSolveAtThatCall) {
  struct Case {
    int code;
    int rc;
    const char *exitLine;
  };
  const Case cases[] = {{-504, -504, "EXIT: Termination by user.\n"},
                        {-1, -500, "EXIT: Callback function error.\n"},
                        {-700, -500, "EXIT: Callback function error.\n"}};
  for (int alg : kAlgorithms) {
    for (const Case &c : cases) {
      for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE("algorithm " + std::to_string(alg) + " code " + std::to_string(c.code) + " at call " +
                     std::to_string(call));
        zvtest::ContextFixture zc;
        zvtest::FailingHs071 host;
        zvtest::failFunctionsOnce(&host, call, zvtest::HostFault::Code, c.code);
        zvtest::buildFailingHs071(zc.get(), &host);
        ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, alg), 0);
        const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
        EXPECT_EQ(r.rc, c.rc) << r.log;
        EXPECT_EQ(r.functionCalls, call);
        expectPoint(r.x, kStart);
        EXPECT_DOUBLE_EQ(r.f, 16.0);
        EXPECT_NE(r.log.find(c.exitLine), std::string::npos) << r.log;
        // Not a sticky error: the next solve runs and reaches the optimum.
        const zvtest::FailingOutcome again = zvtest::solveFailing(zc.get(), &host);
        EXPECT_EQ(again.rc, 0) << again.log;
        EXPECT_NEAR(again.f, kOptimum, 1e-5);
      }
    }
  }
}

// maxfevals k ends the solve after k calls with -412 (the start point
// violates a constraint by 12); the point is the better of those evaluated
// (the shifted point once the shift was evaluated) and the objective is its
// own.
TEST(StartPhaseEnds, EvaluationLimitEndsWithoutRetries) {
  for (int alg : kAlgorithms) {
    for (int limit = 1; limit <= 3; ++limit) {
      SCOPED_TRACE("algorithm " + std::to_string(alg) + " maxfevals " + std::to_string(limit));
      zvtest::ContextFixture zc;
      zvtest::FailingHs071 host;
      zvtest::buildFailingHs071(zc.get(), &host);
      ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, alg), 0);
      ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXFEVALS, limit), 0);
      const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
      EXPECT_EQ(r.rc, -412) << r.log;
      EXPECT_EQ(r.functionCalls, limit);
      const bool shiftEvaluated = limit == 3 && (alg == ZV_ALG_BAR_DIRECT || alg == ZV_ALG_BAR_CG || alg == ZV_ALG_AL);
      expectPoint(r.x, shiftEvaluated ? kShifted : kStart);
      EXPECT_NEAR(r.f, zvtest::hs071At(r.x.data()).f, 1e-12);
      EXPECT_LE(zvtest::hs071At(r.x.data()).violation, zvtest::hs071At(kStart.data()).violation);
    }
  }
}

// A 40 ms routine under a 60 ms limit: the time is tested after every
// evaluation, so the solve ends after the call that passes the limit (the
// second, or the first on a slow machine) with -411 at the start point.
TEST(StartPhaseEnds, TimeLimitEndsAfterTheEvaluationThatPassesIt) {
  constexpr int kCallMicros = 40000;
  constexpr double kLimit = 0.06;
  constexpr double kMargin = 1.0;  // for a loaded machine
  for (int alg : {ZV_ALG_BAR_DIRECT, ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP, ZV_ALG_AL}) {
    SCOPED_TRACE("algorithm " + std::to_string(alg));
    zvtest::ContextFixture zc;
    zvtest::FailingHs071 host;
    host.sleepMicros = kCallMicros;
    zvtest::buildFailingHs071(zc.get(), &host);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, alg), 0);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIME, kLimit), 0);
    const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
    EXPECT_EQ(r.rc, -411) << r.log;
    EXPECT_GE(r.functionCalls, 1);
    EXPECT_LE(r.functionCalls, 2);
    EXPECT_LE(r.seconds, kLimit + kCallMicros * 1e-6 + kMargin);
    expectPoint(r.x, kStart);
    EXPECT_NE(r.log.find("EXIT: Time limit reached. Current point is infeasible.\n"), std::string::npos) << r.log;
  }
}

}  // namespace
