// The node task's heuristic steps, forwarded to the heuristics that take any
// solver task as their creator.
#include "minlp/heuristics/node_rounding.h"
#include "minlp/nodes/heuristic_scheduling.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

void NodeTask::schedule_heuristics(NodeTaskDynamicData &data, ZV_context *solved,
                                   const std::shared_ptr<Solution> &incumbent, bool final_pass) {
  zorvan::schedule_heuristics(*this, data, solved, incumbent, final_pass);
}

std::shared_ptr<Solution> NodeTask::run_rounding_heuristics(NodeTaskDynamicData &data, ZV_context *solved,
                                                            RoundingRule rule) {
  return zorvan::run_rounding_heuristics(*this, data, solved, rule, data.rounding_nlp_solves);
}

}  // namespace zorvan
