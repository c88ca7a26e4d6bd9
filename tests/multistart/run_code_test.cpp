// The return code of a run from a time stamp set up by hand: stop requests
// before solutions, then the status of the best optimal solution, else of
// the best solution, whether or not a time limit ended the run; without a
// solution -411 once the run's clock reached maxtime, else -1 (the codes of
// solves that left no solution do not count).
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
    bool out_of_time;  // maxtime 0: the run's clock has reached it
    int expected;
  } cases[] = {
      {"stop request wins", true, 0, 0, true, false, -504},
      {"optimal solution", false, 0, -400, true, true, 0},
      {"out of time, feasible best", false, 1, -402, true, true, -402},
      {"out of time, infeasible best", false, 1, -400, false, true, -400},
      {"out of time, no solution", false, 1, 1, false, true, -411},
      {"best solution's code", false, 1, -200, false, false, -200},
      {"no solution", false, 1, 1, false, false, -1},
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
    if (c.out_of_time) zc->options.maxtime = 0.0;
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
