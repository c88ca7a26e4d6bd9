// Runs that go wrong: a task that fails ends the multistart with -600 and a
// task out of memory with -503, whatever the pools hold, never with a crash;
// solves that never meet a feasible point leave no best-feasible solution.
#include <gtest/gtest.h>

#include <set>

#include "context/fatal_error.h"
#include "multistart/ms_run_fixture.h"
#include "multistart/ms_solve.h"
#include "support/test_support.h"

namespace {

// The well from 1, solved once with ms_enable 1 so that the context is
// ready for the runner.
class PreparedWell : public ::testing::Test {
 protected:
  void SetUp() override {
    mstest::build_well(zc.get(), &watch);
    const double one = 1.0;
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), &one), 0);
    mstest::set_multistart(zc.get(), 4, ZV_MSTERMINATE_MAXSOLVES, 1);
    ASSERT_EQ(ZV_solve(zc.get()), 0);
  }
  // The runner's code, or the fatal code it raised.
  int run() {
    try {
      return multistartSolveRun(zc.get(), SolveCallArgs{});
    } catch (const ZvFatalError &error) {
      return error.code;
    }
  }

  zvtest::ContextFixture zc;
  mstest::HostWatch watch;
  zvtest::OutputCapture out{zc.get()};
};

// The root task cannot build its sub-context without the feasibility scale
// the solve road fixes: an error of the task, not a solve result.
TEST_F(PreparedWell, TaskErrorGivesMinus600) {
  zc->feasScaleSet = 0;
  EXPECT_EQ(run(), -600);
  EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
}

// Every allocation of the run may fail: the run ends with -503 (a task out
// of memory) or -600 (a sub-context that could not be made), or completes.
TEST_F(PreparedWell, AllocationFailuresEndTheRunCleanly) {
  std::set<int> codes;
  for (const long allowed : {0L, 1L, 3L, 10L, 30L, 100L, 300L, 1000L, 100000L}) {
    SCOPED_TRACE(allowed);
    int code = 0;
    {
      zvtest::ForcedAllocationFailure failure(allowed);
      code = run();
    }
    EXPECT_TRUE(code == 0 || code == -503 || code == -600) << code;
    codes.insert(code);
  }
  EXPECT_TRUE(codes.count(-503)) << "no run ran out of memory inside a task";
  EXPECT_TRUE(codes.count(-600)) << "no sub-context failed to be made";
  EXPECT_TRUE(codes.count(0));
  EXPECT_EQ(run(), 0);
}

TEST(MultistartFailures, InfeasibleSolvesLeaveNoBestFeasibleRows) {
  zvtest::ContextFixture zc;
  mstest::HostWatch watch;
  mstest::build_well(zc.get(), &watch);
  // x^2 <= -1 holds nowhere.
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, -1.0), 0);
  const int variable = 0;
  const double coefficient = 1.0;
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc.get(), 1, 0, &variable, &variable, &coefficient), 0);
  mstest::set_multistart(zc.get(), 4, ZV_MSTERMINATE_MAXSOLVES, 2);
  zvtest::OutputCapture out(zc.get());
  const int code = ZV_solve(zc.get());
  EXPECT_LE(code, -200);
  EXPECT_GE(code, -299);
  EXPECT_EQ(mstest::report_rows(out.text()).size(), 4u);
  EXPECT_EQ(out.text().find("      *"), std::string::npos);
}

}  // namespace
