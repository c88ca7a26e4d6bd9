// A consistency check of an infeasible node relaxation against the debugging
// reference solution: when no variable decision on the way from the stored
// sub-problem down to the node excludes the reference point, the node's
// region holds a known optimum, and declaring it infeasible is a fault that
// ends the search with a logic error naming the node.
#include <stdexcept>
#include <vector>

#include "minlp/branching/branching_decision_variable.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/nodes/sub_solve_checks.h"

namespace zorvan {

namespace {

bool excludes(const AbstractBranchingDecision *decision, const std::vector<double> &point) {
  const auto *variable = dynamic_cast<const BranchingDecisionVariable *>(decision);
  if (variable == nullptr || variable->variable_ < 0 ||
      variable->variable_ >= static_cast<std::int64_t>(point.size()))
    return false;
  const double x = point[static_cast<std::size_t>(variable->variable_)];
  return variable->lower_bound_ > x || variable->upper_bound_ < x;
}

}  // namespace

void check_infeasible_against_reference(NodeTask &task, NodeTaskDynamicData &) {
  const auto *reference = static_cast<const Solution *>(task.get_machine().reference_solution_.get());
  if (reference == nullptr) return;
  const std::shared_ptr<NodeNLPBB> node = task.get_node_shared();
  for (const bnblib::AbstractNode *at = node.get(); at != nullptr; at = at->father.get()) {
    const auto &search = static_cast<const NodeNLPBB &>(*at);
    if (search.stored_context != nullptr) break;
    if (excludes(search.branching_decision.get(), reference->x)) return;
  }
  throw std::logic_error("Optimal solution sub-problem is declared infeasible: " + node->get_string_id());
}

}  // namespace zorvan
