// Runs the mixed-integer SQP method once on the main model beside the branch
// and bound and keeps its incumbent as "MISQ". Unlike the other heuristics
// its priority list is the base's empty one.
#pragma once

#include <memory>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"
#include "zorvan.h"

namespace zorvan {

class MisqpTask : public HeuristicTask {
 public:
  // Copies the point of context when one is given.
  MisqpTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
            ZV_context *context);

  // The base task's empty list.
  std::vector<double> get_priority() const override;
  void run_task() override;

  std::unique_ptr<double[]> point_;  // empty without a context
};

// The factory of the MISQP slot.
std::unique_ptr<ZorvanTask> new_misqp_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                           Counter cutting_plane_round, ZV_context *context);

}  // namespace zorvan
