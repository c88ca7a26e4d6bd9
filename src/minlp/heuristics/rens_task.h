// RENS: fixes the integer variables that are almost integral in a node's
// relaxation point and solves the rest as a mixed-integer problem of two
// nodes, stopping at its first feasible point; "RENS". The task queue holds
// at most one waiting RENS task.
#pragma once

#include <memory>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"
#include "zorvan.h"

namespace zorvan {

class RensTask : public HeuristicTask {
 public:
  // Copies the point of the solved sub-context; sets is_rens.
  RensTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
           ZV_context *solved);

  void run_task() override;

  std::unique_ptr<double[]> point_;
  Counter max_nodes_;  // 2
};

// The factory of the RENS slot.
std::unique_ptr<ZorvanTask> new_rens_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                          Counter cutting_plane_round, ZV_context *solved);

}  // namespace zorvan
