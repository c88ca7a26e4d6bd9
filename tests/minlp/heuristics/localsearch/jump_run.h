// Feasibility Jump runs outside a machine's run: a main context, a machine
// over it at time stamp 0 that a test can ask to stop, and the run record of
// a task that started there.
#pragma once

#include <memory>
#include <vector>

#include "host_model.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "minlp/heuristics/localsearch/local_search_result.h"

namespace lstest {

class StoppingMachine : public drivertest::StateMachine {
 public:
  using StateMachine::StateMachine;
  void request_stop() { stop_ = true; }
};

class JumpRun {
 public:
  // Build the main context's model in host first; the machine is made at
  // the first run.
  HostModel host;

  // The machine and the run record, once.
  void start();
  // ZV_update on the main context and the sub-problem (the main context
  // when null), then one run.
  zorvan::LocalSearchResult run(zorvan::LocalSearchParameters parameters, ZV_context *sub = nullptr);
  // A solution of the main context at x with constraint values c and that
  // objective, offered to the pool the run record starts from; the test
  // fails unless the solution's feasibility is as expected.
  void offer(const std::vector<double> &x, const std::vector<double> &c, double objective, bool feasible);

  StoppingMachine &machine() { return *machine_; }
  zorvan::ZorvanTask::DynamicData &data() { return *data_; }

 private:
  drivertest::RootTaskSlot root_;
  std::unique_ptr<StoppingMachine> machine_;
  std::unique_ptr<drivertest::ScriptedTask> task_;
  std::unique_ptr<zorvan::ZorvanTask::DynamicData> data_;
};

// A start from the given point.
zorvan::LocalSearchParameters from_point(std::vector<double> start);

}  // namespace lstest
