// The first task of every task-based branch and bound, registered by the
// machine's constructor. Its run prints the "Initial points" block: the root
// node initial point (initptfile, the host's start point) and the MIP primal
// point (mip_initptfile, the host's MIP start), each published as a
// solution; it adds a repair task per infeasible MIP primal point, the
// local-search and MISQP tasks when switched on, and the root node tasks,
// and seeds its targeted time stamp (convexity, one open node, the restart
// index).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "minlp/driver/zorvan_task.h"

namespace zorvan {

class MachineGlobalData;

class InitialTask : public ZorvanTask {
 public:
  // No node, round -2.
  explicit InitialTask(MachineGlobalData &machine);

  // 1.
  std::int64_t get_duration() const override;
  // "initial".
  std::string get_name() const override;
  // {"SOLUTION_VALUE": "<best value, six decimals>", "TYPE": "INITIAL"}.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  void run_task() override;
};

// The built-in root task of the machine.
std::unique_ptr<ZorvanTask> make_initial_task(MachineGlobalData &machine);

}  // namespace zorvan
