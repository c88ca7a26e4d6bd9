// The two steps of a time-stamp pass that move results and tasks: the current
// pool and node statistics carried into the next time stamp, and the ready
// tasks released to the task manager, which then fills the new batch.
#include <algorithm>
#include <utility>
#include <vector>

#include "bnblib/abstract_machine.h"

namespace bnblib {

void AbstractMachineGlobalData::copy_solutions_to_next_time_stamp() {
  AbstractTimeStampData &current = get_current_time_stamp_data();
  AbstractTimeStampData &next = get_next_time_stamp_data();
  for (const std::shared_ptr<AbstractSolution> &solution : current.solution_pool_->get_solutions())
    next.solution_pool_->insert(solution);
  next.highest_node_depth_ = std::max(next.highest_node_depth_, current.highest_node_depth_);
  next.created_nodes_ += current.created_nodes_;
  next.processed_nodes_ += current.processed_nodes_;
  next.node_value_total_ += current.node_value_total_;
}

void AbstractMachineGlobalData::fill_current_time_stamp_tasks() {
  std::vector<std::unique_ptr<AbstractTask>> released;
  for (auto record = not_yet_available_tasks_.begin(); record != not_yet_available_tasks_.end();) {
    NotYetAvailableTaskData &waiting = *record->second;
    if (waiting.number_of_pending_predecessors == 0 && waiting.earliest_time_stamp <= current_time_stamp_) {
      released.push_back(std::move(waiting.task));
      record = not_yet_available_tasks_.erase(record);
    } else {
      ++record;
    }
  }
  // The table's order follows the identifiers, which depend on timing: push
  // in the fixed order of the task tree instead, the best-ranked first.
  std::sort(released.begin(), released.end(),
            [](const std::unique_ptr<AbstractTask> &a, const std::unique_ptr<AbstractTask> &b) {
              return ranks_below(*b->node_, *a->node_);
            });
  for (std::unique_ptr<AbstractTask> &task : released) task_manager_->push_task(std::move(task));

  while (static_cast<std::int64_t>(current_time_stamp_tasks_.size()) < get_current_time_stamp_data().tasks_to_start_) {
    if (task_manager_->get_size() <= 0) break;
    std::unique_ptr<AbstractTask> task = task_manager_->pop_task();
    if (!task) break;
    current_time_stamp_tasks_.push_back(std::move(task));
  }
  std::reverse(current_time_stamp_tasks_.begin(), current_time_stamp_tasks_.end());  // workers take the first drawn
}

}  // namespace bnblib
