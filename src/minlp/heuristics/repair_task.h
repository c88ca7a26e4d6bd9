// Turns an infeasible MIP start point into a solution ("IRRD"): rounds it,
// fixes the integer variables and re-optimises the continuous ones; a repair
// that beats the best solution starts the improvement tasks, a failed one a
// feasibility pump and a local-branching task from the point. No node (round
// -1), no statistics row.
#pragma once

#include <memory>
#include <string>

#include "minlp/heuristics/heuristic_task.h"

namespace zorvan {

class RepairTask : public HeuristicTask {
 public:
  // Keeps a copy of the point (null stays null) and the creator's restart index.
  RepairTask(ZorvanTask &creator, const double *point);

  // "repair".
  std::string get_name() const override;
  // The event line without a restart index.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  void run_task() override;

  std::unique_ptr<double[]> point_;
};

// The factory of the repair slot.
std::unique_ptr<ZorvanTask> new_repair_task(ZorvanTask &creator, const double *point);

}  // namespace zorvan
