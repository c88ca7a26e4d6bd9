// RINS: fixes the integer variables on which the incumbent and a node's
// relaxation point agree and solves the rest as a mixed-integer problem of
// two nodes; "RINS". The task queue holds at most one waiting RINS task.
#pragma once

#include <memory>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"
#include "zorvan.h"

namespace zorvan {

class RinsTask : public HeuristicTask {
 public:
  // Copies the incumbent and the point of the solved sub-context; sets is_rins.
  RinsTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
           ZV_context *solved, const double *incumbent);

  void run_task() override;

  std::unique_ptr<double[]> incumbent_;
  std::unique_ptr<double[]> point_;
  Counter max_nodes_;  // 2
};

// The factory of the RINS slot.
std::unique_ptr<ZorvanTask> new_rins_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                          Counter cutting_plane_round, ZV_context *solved, const double *incumbent);

}  // namespace zorvan
