// A consistency check of an infeasible node relaxation against the debugging
// reference solution: when no branching decision on the way from the stored
// sub-problem down to the node excludes the reference point, the node's
// region holds a known optimum, and declaring it infeasible is a fault that
// ends the search with a logic error naming the node. Every kind of decision
// bounds the region: a variable decision by its bounds, a group of them by
// each, a GUB side by the zero upper bounds of its variables.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "minlp/branching/branching_decision_gub.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/nodes/sub_solve_checks.h"

namespace zorvan {

namespace {

// The reference value of variable; NaN, which no bound excludes, for an
// index outside the point.
double value_of(const std::vector<double> &point, std::int64_t variable) {
  if (variable < 0 || variable >= static_cast<std::int64_t>(point.size())) return std::nan("");
  return point[static_cast<std::size_t>(variable)];
}

bool outside(const BranchingDecisionVariable &decision, const std::vector<double> &point) {
  const double x = value_of(point, decision.variable_);
  return decision.lower_bound_ > x || decision.upper_bound_ < x;
}

bool excludes(const AbstractBranchingDecision *decision, const std::vector<double> &point) {
  if (const auto *variable = dynamic_cast<const BranchingDecisionVariable *>(decision))
    return outside(*variable, point);
  if (const auto *group = dynamic_cast<const BranchingDecisionVariables *>(decision)) {
    for (const BranchingDecisionVariable &element : group->decisions_)
      if (outside(element, point)) return true;
    return false;
  }
  if (const auto *gub = dynamic_cast<const BranchingDecisionGub *>(decision)) {
    for (const std::int64_t variable : gub->variables_)
      if (value_of(point, variable) > 0.0) return true;
  }
  return false;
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
