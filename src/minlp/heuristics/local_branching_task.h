// Local branching around an integer-feasible point: the whole problem again,
// restricted to 1 to neighbourhood_size_ units of change in the integer
// variables, with a node limit and the best objective as cutoff.
#pragma once

#include <memory>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"

namespace zorvan {

class LocalBranchingTask : public HeuristicTask {
 public:
  LocalBranchingTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                     Counter cutting_plane_round, const double *point);

  void run_task() override;

  // n values, then one 0.0 per extra variable a pass adds.
  std::vector<double> point_;
  Counter max_nodes_;           // 50
  Counter neighbourhood_size_;  // 10
  bool include_integers_;       // general integers count in the distance
};

}  // namespace zorvan
