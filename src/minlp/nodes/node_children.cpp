// Branching a node: one child node per decision, in the decisions' order,
// each with its node task for the child's first pass. The father records a
// bound entry per child for the machine's bound walk.
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

namespace {

// A child's first pass: round -1, no start point, first solve.
constexpr Counter kFirstPass = -1;

void require_decisions(const BranchingDecisions &decisions) {
  for (std::size_t j = 0; j < decisions.size(); ++j) {
    if (!decisions[j])
      throw std::invalid_argument("'create_children': branching decision " + std::to_string(j) + " is empty.");
  }
}

}  // namespace

Counter add_child_node_tasks(ZorvanTask &creator, const std::shared_ptr<NodeNLPBB> &father,
                             BranchingDecisions &decisions) {
  require_decisions(decisions);
  const bool minimising = minimises(creator.get_machine().context_);
  const auto count = static_cast<std::int64_t>(decisions.size());
  for (std::int64_t j = 0; j < count; ++j) {
    auto child = std::make_shared<NodeNLPBB>();
    child->father = father;
    child->position = j;
    child->reverse_position = count - 1 - j;
    child->depth = father->depth + 1;
    {
      const std::lock_guard<std::mutex> lock(father->mutex_);
      child->bound = father->bound;
      father->children_bounds.push_back(child->bound);
    }
    child->priority_value = minimising ? father->relaxation_value : -father->relaxation_value;
    child->branching_decision = std::move(decisions[static_cast<std::size_t>(j)]);
    creator.add_task(std::make_unique<NodeTask>(creator, std::move(child), kFirstPass, nullptr, 0));
  }
  return count;
}

void NodeTask::create_children(NodeTaskDynamicData &data, BranchingDecisions &decisions) {
  data.created_tasks += add_child_node_tasks(*this, get_node_shared(), decisions);
}

}  // namespace zorvan
