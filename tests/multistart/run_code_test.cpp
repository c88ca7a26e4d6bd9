// The return code of a run from a time stamp set up by hand: stop requests
// before solutions, an optimal solution before the time limit, the limit's
// code by the feasibility of the best solution (not that solution's own
// code), and without any solution the lowest-numbered solve's own code.
#include <gtest/gtest.h>

#include "linalg/timers.h"
#include "multistart/ms_time_limit.h"
#include "multistart/multistart_fixtures.h"
#include "support/test_support.h"

namespace {

TEST(RunCode, ByStopPoolsLimitAndSolveTable) {
  struct Case {
    const char *what;
    bool stop;
    int optimal_code;   // 1: no optimal solution
    int base_code;      // 1: no base pool member
    bool base_feasible;
    bool time_limit;
    int expected;
  } cases[] = {
      {"stop request wins", true, 0, 0, true, false, -504},
      {"optimal solution", false, 0, -400, true, true, 0},
      {"time limit, feasible best", false, 1, -402, true, true, -401},
      {"time limit, infeasible best", false, 1, -402, false, true, -411},
      {"time limit, no solution", false, 1, 1, false, true, -411},
      {"best solution's code", false, 1, -200, false, false, -200},
      {"lowest-numbered solve", false, 1, 1, false, false, -515},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    mstest::EvaluationLog log;
    mstest::build_double_well(zc.get(), &log);
    timerStart(zc->timers, TIMER_SLOT_MULTISTART);  // as the solve starts the run's clock
    mstest::StateMachine machine(zc.get());
    machine.set_time_stamp(2);
    auto &ts = machine.current();
    ts.stop_ = c.stop;
    machine.time_limit_stop_ = c.time_limit;
    if (c.optimal_code != 1) ts.offer_optimal_solution(mstest::solution(zc.get(), {-1.0}, -0.3, 0.0, 0));
    if (c.base_code != 1)
      ts.solution_pool_->insert(mstest::solution(zc.get(), {1.0}, 0.3, c.base_feasible ? 0.0 : 1.0, c.base_code));
    machine.solve_infos_[3].done_ = true;
    machine.solve_infos_[3].return_code_ = -502;
    machine.solve_infos_[1].done_ = true;
    machine.solve_infos_[1].return_code_ = -515;
    EXPECT_EQ(machine.run_code(ts), c.expected);
  }
}

}  // namespace
