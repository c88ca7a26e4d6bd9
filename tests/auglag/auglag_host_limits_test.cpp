// The augmented Lagrangian method and the host through ZV_solve on HS071:
// a stop or routine failure at the subproblem's start value ends the run at
// that call; the host's new-point routine sees every outer iterate and can
// stop the run; an undefined constraint value in a clone's solve no longer
// hangs it; and the clone's L-BFGS-B keeps the iteration limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failing_hs071.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kOptimum = 17.0140173;
// The start point moved 0.99 inside its bounds [1, 5] by the interior shift.
const std::vector<double> kShifted{1.99, 4.01, 4.01, 1.99};

// Calls 1 to 4 come before the method, 5 evaluates its start point and 6 is
// the augmented Lagrangian at the first subproblem's start.
TEST(AugLagrHost, StopOrFailureAtTheSubproblemStartEndsTheRun) {
  for (int code : {-504, -1}) {
    SCOPED_TRACE("code " + std::to_string(code));
    zvtest::ContextFixture zc;
    zvtest::FailingHs071 host;
    zvtest::failFunctionsOnce(&host, 6, zvtest::HostFault::Code, code);
    zvtest::buildFailingHs071(zc.get(), &host);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
    EXPECT_EQ(r.rc, code == -504 ? -504 : -500) << r.log;
    EXPECT_EQ(r.functionCalls, 6);
    for (size_t j = 0; j < kShifted.size(); ++j) EXPECT_NEAR(r.x[j], kShifted[j], 1e-12);
  }
}

struct NewPoints {
  int stopAt = 0;  // the call that returns -504; 0 never
  int count = 0;
  std::vector<double> lastX;
};

int recordNewPoint(ZV_context_ptr, const double *x, const double *, void *user) {
  auto *np = static_cast<NewPoints *>(user);
  ++np->count;
  np->lastX.assign(x, x + 4);
  return np->count == np->stopAt ? -504 : 0;
}

TEST(AugLagrHost, NewPointRoutineSeesEachOuterIterateAndCanStop) {
  NewPoints full, stopped;
  stopped.stopAt = 1;
  std::vector<zvtest::FailingOutcome> runs;
  for (NewPoints *np : {&full, &stopped}) {
    zvtest::ContextFixture zc;
    zvtest::FailingHs071 host;
    zvtest::buildFailingHs071(zc.get(), &host);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    ASSERT_EQ(ZV_set_newpt_callback(zc.get(), recordNewPoint, np), 0);
    runs.push_back(zvtest::solveFailing(zc.get(), &host));
  }
  EXPECT_EQ(runs[0].rc, 0) << runs[0].log;
  EXPECT_NEAR(runs[0].f, kOptimum, 1e-5);
  EXPECT_GE(full.count, 1);
  EXPECT_EQ(full.lastX, runs[0].x);  // the last outer iterate is the result
  EXPECT_EQ(runs[1].rc, -504) << runs[1].log;
  EXPECT_EQ(stopped.count, 1);
  EXPECT_EQ(stopped.lastX, runs[1].x);
  EXPECT_LT(runs[1].functionCalls, runs[0].functionCalls);
}

// One +Inf constraint value inside the first clone's solve (calls 9 and 22
// land in its CG trust-region steps) used to make the clone reject every
// trial for ever; now the run ends at the optimum.
TEST(AugLagrHost, UndefinedValueInACloneSolveEnds) {
  for (int call : {9, 22}) {
    SCOPED_TRACE("+Inf at call " + std::to_string(call));
    zvtest::ContextFixture zc;
    zvtest::FailingHs071 host;
    zvtest::failFunctionsOnce(&host, call, zvtest::HostFault::InfConstraint);
    zvtest::buildFailingHs071(zc.get(), &host);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIME, 30.0), 0);  // a hang ends here
    const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
    EXPECT_EQ(r.rc, 0) << r.log;
    EXPECT_NEAR(r.f, kOptimum, 1e-5);
    EXPECT_LT(r.functionCalls, 500);
  }
}

// maxit 5 holds for every subproblem kind, the L-BFGS-B clone included
// (it ran 32 iterations).
TEST(AugLagrHost, IterationLimitHoldsInsideTheClones) {
  for (int method : {ZV_AL_METHOD_AUTO, ZV_AL_METHOD_BC_LBFGSB, ZV_AL_METHOD_BC_TRNEWTON}) {
    SCOPED_TRACE("al_method " + std::to_string(method));
    zvtest::ContextFixture zc;
    zvtest::FailingHs071 host;
    zvtest::buildFailingHs071(zc.get(), &host);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_AL_METHOD, method), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 5), 0);
    const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
    EXPECT_TRUE(r.rc == -400 || r.rc == -410) << r.rc << r.log;
    EXPECT_EQ(r.iterations, 5);
  }
}

}  // namespace
