// The two tasks of the multistart: the root task, which computes the
// reference start point, plans the start strategies and creates one solve
// task per planned solve, and the solve task, which starts one clone of the
// user's model from its point, solves it and publishes the result.
#pragma once

#include <cstdint>
#include <string>

#include "multistart/multistart_task.h"

namespace zorvan {
namespace multistart {

class InitialTask : public ZorvanTask {
 public:
  explicit InitialTask(MachineGlobalData &machine);

  std::int64_t get_duration() const override { return 1; }
  std::string get_name() const override { return "initial"; }
  // {"TYPE": "INITIAL"}
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  void run_task() override;
};

class MultiStartSolveTask : public ZorvanTask {
 public:
  // Solve solve_id on the machine of its father.
  MultiStartSolveTask(ZorvanTask &father, std::int64_t solve_id);

  std::int64_t get_duration() const override { return 2; }
  std::string get_name() const override { return "multi_start_" + std::to_string(solve_id_); }
  // {"SOLUTION_VALUE": "<objective, six decimals>", "TYPE":
  // "MULTI_START_EVALUATION", "MULTI_START_SOLVE_ID": <id>}; the value is
  // "inf" without an optimal solution.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  void run_task() override;

  std::int64_t solve_id_;
};

}  // namespace multistart
}  // namespace zorvan
