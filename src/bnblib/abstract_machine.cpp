// The machine's tables: construction, the base factories, registration of
// tasks and the lookups of time-stamp data, running and waiting tasks.
#include "bnblib/abstract_machine.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include "bnblib/bfs_task_manager.h"
#include "bnblib/machine_errors.h"

namespace bnblib {

namespace {

// A parameter that must be at least 1.
std::int64_t at_least_one(std::int64_t value, const char *name) {
  // Called from the constructor's initializer list, so a bad value throws before a machine exists.
  if (value < 1)
    throw std::invalid_argument(std::string("The machine's '") + name + "' must be at least 1, not " +
                                std::to_string(value) + ".");
  return value;
}

std::string not_running_message(const AbstractTask &task) {
  return "'get_running_task_data' called for task with id '" + std::to_string(task.get_node()->id) +
         "' and string id '" + task.get_name() + "' which is not running.";
}

}  // namespace

// The time limit and the Gantt prefix are taken unchecked. task_manager_ starts null, which is why
// get_number_of_tasks and is_finished test it before use.
AbstractMachineGlobalData::AbstractMachineGlobalData(const MachineParameters &parameters)
    : number_of_tasks_per_time_stamp_(
          at_least_one(parameters.number_of_tasks_per_time_stamp, "number_of_tasks_per_time_stamp")),
      time_limit_(parameters.time_limit),
      number_of_threads_(at_least_one(parameters.number_of_threads, "number_of_threads")),
      gantt_prefix_(parameters.gantt_prefix),
      start_time_(Clock::now()) {}

AbstractMachineGlobalData::~AbstractMachineGlobalData() = default;

// The reference points into the node that the task shares, so it is valid only while something
// still holds that node.
const AbstractTask::TaskNode &AbstractMachineGlobalData::registered_node(const AbstractTask *task) {
  if (!task) throw std::invalid_argument("Input task must not be 'nullptr'.");
  if (!task->node_) throw std::invalid_argument("'get_running_task_data' called for a task that is not registered.");
  return *task->node_;
}

std::unique_ptr<AbstractMachineTaskManager> AbstractMachineGlobalData::create_task_manager() {
  return std::make_unique<BfsMachineTaskManager>(*this);
}

std::unique_ptr<AbstractTimeStampData> AbstractMachineGlobalData::create_time_stamp_data() {
  return std::make_unique<AbstractTimeStampData>(*this);
}

void AbstractMachineGlobalData::process_time_stamp() {}

// Checks the task, gives it a node in the tree and parks it among the tasks that may not start
// yet. The father is only read; ownership of the new task passes to the table.
void AbstractMachineGlobalData::add_task(AbstractTask *father, std::unique_ptr<AbstractTask> task) {
  if (!task) throw std::invalid_argument("Input task must not be 'nullptr'.");
  // Held to the end, because the id counter, the father's child count and the tables are shared by
  // all workers. get_duration and get_name are therefore called under it.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::int64_t duration = task->get_duration();
  if (duration < 1)
    throw std::invalid_argument(duration_error_text("Added task " + std::to_string(next_task_id_), duration));
  // Tested before the father's node is dereferenced below. That the father is also running is
  // checked separately, through the running table.
  if (father && !father->node_)
    throw std::invalid_argument("The father of a task must be a currently running task. Added task " +
                                std::to_string(next_task_id_) + " names a father that was never registered.");
  auto node = std::make_shared<AbstractTask::TaskNode>();
  node->id = next_task_id_++;
  if (father) {
    node->father = father->node_;
    // The old child count becomes the position, so the first child gets 0 and the next one 1.
    node->position = father->node_->number_of_children++;
    node->depth = father->node_->depth + 1;
  }
  // Set before the running check, since the base get_name used in its error text throws for a task
  // without a node.
  task->node_ = node;
  std::int64_t earliest_time_stamp = 0;
  if (father) {
    const auto running = running_task_datas_.find(father->node_->id);
    if (running == running_task_datas_.end())
      throw std::invalid_argument("The father of a task must be a currently running task. Task '" + task->get_name() +
                                  "', id: '" + std::to_string(node->id) + "'. Father: '" + father->get_name() +
                                  "' id '" + std::to_string(father->node_->id) + "'.");
    // A father that started at time stamp 3 with duration 2 targets 5, so the child waits at least
    // until 5, when the father's results are visible. A root task may start from 0.
    earliest_time_stamp = running->second->targeted_time_stamp;
  }
  // Ids come from a counter that only rises, so a hit means the bookkeeping itself is broken, not
  // that the caller erred.
  if (not_yet_available_tasks_.count(node->id))
    throw std::logic_error("'not_yet_available_tasks_' already contains id '" + std::to_string(node->id) + ".");
  auto record = std::make_unique<NotYetAvailableTaskData>();
  record->earliest_time_stamp = earliest_time_stamp;
  record->number_of_pending_predecessors = task->number_of_predecessors_;
  // The task is empty after this move; the insertion below therefore takes the id from node.
  record->task = std::move(task);
  not_yet_available_tasks_.emplace(node->id, std::move(record));
}

// Only looks up: a time stamp whose data was not created yet or was already purged throws instead
// of getting an empty record.
AbstractTimeStampData &AbstractMachineGlobalData::get_time_stamp_data(std::int64_t time_stamp) {
  const auto found = time_stamp_datas_.find(time_stamp);
  if (found == time_stamp_datas_.end())
    throw std::out_of_range("'get_time_stamp_data' called for time stamp '" + std::to_string(time_stamp) +
                            "' but doesn't contain it.");
  return *found->second;
}

AbstractTimeStampData &AbstractMachineGlobalData::get_current_time_stamp_data() {
  return get_time_stamp_data(current_time_stamp_);
}

AbstractTimeStampData &AbstractMachineGlobalData::get_next_time_stamp_data() {
  return get_time_stamp_data(current_time_stamp_ + 1);
}

// Searches by node id, after registered_node has refused null and unregistered tasks. A registered
// task that is still waiting or has already ended is refused too.
AbstractMachineGlobalData::RunningTaskData &AbstractMachineGlobalData::get_running_task_data(AbstractTask *task) {
  const auto found = running_task_datas_.find(registered_node(task).id);
  if (found == running_task_datas_.end()) throw std::invalid_argument(not_running_message(*task));
  return *found->second;
}

// Finds a task only while it sits in the waiting table; once released from there it is refused,
// even though it has not ended.
AbstractMachineGlobalData::NotYetAvailableTaskData &AbstractMachineGlobalData::get_not_yet_available_task_data(
    AbstractTask *task) {
  const auto found = not_yet_available_tasks_.find(registered_node(task).id);
  if (found == not_yet_available_tasks_.end()) throw std::invalid_argument(not_running_message(*task));
  return *found->second;
}

// Sums the four places a live task can be: the batch, the manager's queue, the waiting table and
// the workers. With 2, 3, 1 and 4 tasks there the result is 10.
std::int64_t AbstractMachineGlobalData::get_number_of_tasks() const {
  const std::int64_t queued = task_manager_ ? task_manager_->get_size() : 0;
  return static_cast<std::int64_t>(current_time_stamp_tasks_.size()) + queued +
         static_cast<std::int64_t>(not_yet_available_tasks_.size()) + number_of_running_tasks_;
}

// Having no tasks left is not enough: data for the next time stamp may hold published results that
// become visible only after one more pass.
bool AbstractMachineGlobalData::is_finished() const {
  return not_yet_available_tasks_.empty() && (!task_manager_ || task_manager_->get_size() == 0) &&
         current_time_stamp_tasks_.empty() && number_of_running_tasks_ == 0 &&
         time_stamp_datas_.count(current_time_stamp_ + 1) == 0;
}

}  // namespace bnblib
