// Mutation of a known solution: a random half of the integer variables fixed
// at their rounded values, the rest solved with a node limit and the best
// objective as cutoff.
#pragma once

#include <memory>

#include "minlp/driver/counter.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/heuristic_task.h"

namespace zorvan {

class MutationTask : public HeuristicTask {
 public:
  // No node, round -1; shares the solution.
  MutationTask(ZorvanTask &creator, std::shared_ptr<Solution> solution);

  void run_task() override;

  std::shared_ptr<Solution> solution_;
  Counter max_nodes_;  // 256
};

}  // namespace zorvan
