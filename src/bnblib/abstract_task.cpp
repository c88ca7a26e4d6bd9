/*
 * Supplies the defaults that task families may override, the predecessor links and the recursive
 * string id.
 */
#include "bnblib/abstract_task.h"

#include <stdexcept>
#include <string>

namespace bnblib {

AbstractTask::AbstractTask(AbstractMachineGlobalData &machine) : machine_(&machine) {}

std::unique_ptr<TaskDynamicData> AbstractTask::create_dynamic_data() { return std::make_unique<TaskDynamicData>(); }

std::unique_ptr<AbstractTask::AbstractTaskInfo> AbstractTask::create_task_info() const {
  return std::make_unique<AbstractTaskInfo>();
}

std::vector<double> AbstractTask::get_priority() const { return {}; }

double AbstractTask::get_numeric_attribute() const { return -1.0; }

std::string AbstractTask::get_name() const {
  if (!node_) throw std::logic_error("'get_name' called for a task that has no node.");
  return get_string_id(*node_);
}

std::string AbstractTask::get_extra(const TaskDynamicData &) const { return ""; }

// Raises the count here and lists this task in other, as a bare pointer. Linking the same pair
// twice adds two to the count and two entries, so both sides still match.
void AbstractTask::add_predecessor(AbstractTask &other) {
  ++number_of_predecessors_;
  other.successors_.push_back(this);
}

std::string get_string_id(const AbstractTask::TaskNode &node) {
  // Only the root's id enters the name; a child at position 1 of root 3 is "3_1".
  if (!node.father) return std::to_string(node.id);
  return get_string_id(*node.father) + "_" + std::to_string(node.position);
}

}  // namespace bnblib
