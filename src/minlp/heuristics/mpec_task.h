// Solves the node's problem once more with its binary variables written as
// complementarity constraints; a feasible result gives "MPEC".
#pragma once

#include <memory>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"
#include "zorvan.h"

namespace zorvan {

class MpecTask : public HeuristicTask {
 public:
  // Copies the point of the solved sub-context.
  MpecTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
           ZV_context *solved);

  void run_task() override;

  std::unique_ptr<double[]> point_;
};

// The factory of the MPEC slot.
std::unique_ptr<ZorvanTask> new_mpec_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                          Counter cutting_plane_round, ZV_context *solved);

}  // namespace zorvan
