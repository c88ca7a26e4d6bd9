// The augmented Lagrangian method and the host through ZV_solve on HS071:
// a stop or routine failure at the subproblem's start value ends the run at
// that call; the host's new-point routine sees every outer iterate and can
// stop the run; an undefined constraint value in a clone's solve no longer
// hangs it; undefined points end it with -502; an unbounded clone ends it
// with -300; and the clone's L-BFGS-B keeps the iteration limit.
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

// A routine that returns -502 (with values) or a NaN objective on every call
// from the given one: at the method's start point (call 5) the run ends at
// once; inside the first clone's solve (call 15) the clone rejects the
// undefined trials and the run ends at the last defined outer iterate, the
// start point. Both used to be taken as defined values (the run returned 0,
// or ran 140,000 evaluations to -410).
TEST(AugLagrHost, UndefinedPointsEndTheRunWith502) {
  struct Case {
    zvtest::HostFault fault;
    int code, firstCall, mostCalls;
  };
  const Case cases[] = {
      {zvtest::HostFault::Code, -502, 5, 5},
      {zvtest::HostFault::NanObjective, 0, 5, 5},
      {zvtest::HostFault::Code, -502, 15, 100},
      {zvtest::HostFault::NanObjective, 0, 15, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("fault " + std::to_string(static_cast<int>(c.fault)) + " from call " + std::to_string(c.firstCall));
    zvtest::ContextFixture zc;
    zvtest::FailingHs071 host;
    host.fault = c.fault;
    host.code = c.code;
    host.firstCall = c.firstCall;
    zvtest::buildFailingHs071(zc.get(), &host);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    const zvtest::FailingOutcome r = zvtest::solveFailing(zc.get(), &host);
    EXPECT_EQ(r.rc, -502) << r.log;
    EXPECT_LE(r.functionCalls, c.mostCalls);
    for (size_t j = 0; j < kShifted.size(); ++j) EXPECT_NEAR(r.x[j], kShifted[j], 1e-12);
    EXPECT_NEAR(r.f, zvtest::hs071At(r.x.data()).f, 1e-9);
  }
}

// min -x1 + x0^2 s.t. x0 + x1 >= 1, x0 >= 0, x1 free, presolve off: the
// clone stays unbounded at every penalty it tries; the run ends -300 (it
// ended -102 at the penalty limit).
TEST(AugLagrHost, UnboundedQpEndsWith300) {
  zvtest::ContextFixture zc;
  const double inf = 1e30;
  const double c[2] = {0, -1}, lo[2] = {0, -inf}, up[2] = {inf, inf}, side = 1, a[2] = {1, 1}, h = 1;
  const int rows[2] = {0, 0}, cols[2] = {0, 1}, hIndex = 0;
  ASSERT_EQ(ZV_load_qp(zc.get(), 2, c, lo, up, 1, &side, nullptr, 2, rows, cols, a, 1, &hIndex, &hIndex, &h), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(ZV_solve(zc.get()), -300) << out.text();
  int iterations = 0;
  double f = 0.0;
  ASSERT_EQ(ZV_get_number_iters(zc.get(), &iterations), 0);
  ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
  EXPECT_LT(iterations, 50);
  EXPECT_LT(f, -1e10);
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
