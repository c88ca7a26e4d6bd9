/*
 * Sets up a main context, a machine, a task and its run record by hand, so that a test can run
 * Feasibility Jump without running the machine. Both run and offer go through start, so whichever
 * comes first makes the objects. Solutions offered before a run sit in the pool of the time-stamp
 * data that the run record points at.
 */
#include "jump_run.h"

#include <gtest/gtest.h>

#include <utility>

#include "minlp/driver/solution.h"
#include "minlp/heuristics/localsearch/feasibility_jump.h"

namespace lstest {

void JumpRun::start() {
  // A second machine would lose the solutions already offered to the first one's pool.
  if (machine_) return;
  host.get()->feasErrorScale = 1.0;
  machine_ = std::make_unique<StoppingMachine>(host.get(), drivertest::parameters());
  machine_->set_time_stamp(0);
  // The task takes the machine and the record takes the task, hence this order.
  task_ = std::make_unique<drivertest::ScriptedTask>(*machine_, nullptr);
  data_ = std::make_unique<zorvan::ZorvanTask::DynamicData>(*task_);
  data_->time_stamp_data = &machine_->current();
}

zorvan::LocalSearchResult JumpRun::run(zorvan::LocalSearchParameters parameters, ZV_context *sub) {
  start();
  if (sub == nullptr) sub = host.get();
  testing::internal::CaptureStdout();  // the updates' warnings
  EXPECT_EQ(ZV_update(host.get()), 0);  // the main context evaluates as in a solve
  if (sub != host.get()) {
    EXPECT_EQ(ZV_update(sub), 0);
  }
  testing::internal::GetCapturedStdout();
  zorvan::LocalSearchResult result;
  zorvan::run_feasibility_jump(result, *data_, sub, parameters);
  return result;
}

void JumpRun::offer(const std::vector<double> &x, const std::vector<double> &c, double objective, bool feasible) {
  start();
  auto solution = std::make_shared<zorvan::Solution>(host.get(), x.data(), nullptr, nullptr, c.data(), objective,
                                                     feasible ? 0.0 : 1.0, 0.0, 1.0, "TEST", 0);
  // A mismatch returns here, before the insert, so the pool stays as it was.
  ASSERT_EQ(solution->feasible, feasible);
  machine_->current().solution_pool_->insert(std::move(solution));
}

zorvan::LocalSearchParameters from_point(std::vector<double> start) {
  zorvan::LocalSearchParameters parameters;
  parameters.startPoint = std::move(start);
  return parameters;
}

}  // namespace lstest
