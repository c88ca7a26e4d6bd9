// The report of one time stamp on a machine set up by hand: the solutions of
// the reported solves reach the pools and the user's context, and a solve
// code the feasibility table does not know is shown as infeasible instead
// of ending the run.
#include <gtest/gtest.h>

#include "multistart/multistart_fixtures.h"
#include "support/test_support.h"

namespace {

TEST(ProgressDisplay, ReportsUnlistedCodesAndInstallsTheBestSolution) {
  zvtest::ContextFixture zc;
  mstest::EvaluationLog log;
  mstest::build_double_well(zc.get(), &log);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MSTERMINATE, ZV_MSTERMINATE_FEASIBLE), 0);
  mstest::StateMachine machine(zc.get());
  machine.set_time_stamp(3);
  for (const int code : {-519, -414}) {
    const std::size_t id = code == -519 ? 0 : 1;
    machine.solve_infos_[id].return_code_ = code;
    machine.solve_infos_[id].final_solution_ = mstest::solution(zc.get(), {0.5 + id}, 1.0 + id, 0.0, code);
    machine.current().finished_solves_.push_back(static_cast<std::int64_t>(id));
  }
  zvtest::OutputCapture out(zc.get());
  ASSERT_NO_THROW(machine.display_progress());
  EXPECT_TRUE(machine.solve_infos_[0].done_);
  EXPECT_NE(out.text().find("-519"), std::string::npos);
  EXPECT_NE(out.text().find("-414"), std::string::npos);
  EXPECT_EQ(machine.current().solution_pool_->get_solutions().size(), 2u);
  EXPECT_TRUE(machine.current().optimal_pool_.get_solutions().empty());
  EXPECT_EQ(zc->app_x[0], 0.5);  // the better of the two
  EXPECT_FALSE(machine.terminate_rule_met(machine.current()));  // neither code counts as feasible
}

}  // namespace
