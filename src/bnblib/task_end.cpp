// The machine's bookkeeping when a task ends or moves its target later: the
// counters of its time stamps, its trace row, its successors, then the passes
// that became possible, the stop checks (interrupt, time limit) and the purge
// of time stamps no running task started at.
#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

#include "bnblib/abstract_machine.h"
#include "bnblib/interrupt.h"

namespace bnblib {

// Must be called with the lock held and returns with it released by advance. The target's count
// drops first, which may allow the next pass.
void AbstractMachineGlobalData::end_task(AbstractTask *task, Lock &lock) {
  const Clock::time_point end_time = Clock::now();
  RunningTaskData &running = get_running_task_data(task);
  --get_time_stamp_data(running.targeted_time_stamp).running_targeting_tasks_;
  if (!gantt_prefix_.empty()) {
    GanttTask &row = gantt_tasks_.at(static_cast<std::size_t>(running.position));
    row.targeted_time_stamp = running.targeted_time_stamp;
    row.extra = task->get_extra(*running.dynamic_data);
    row.end = std::chrono::duration<double>(end_time - start_time_).count();
  }
  for (AbstractTask *successor : task->successors_) {
    if (!successor) throw std::logic_error("A task successor cannot be 'nullptr'.");
    NotYetAvailableTaskData &waiting = get_not_yet_available_task_data(successor);
    --waiting.number_of_pending_predecessors;
    // A successor waits for the latest target among its predecessors: targets 7 and 4, ended in
    // either order, give at least 7.
    waiting.earliest_time_stamp = std::max(waiting.earliest_time_stamp, running.targeted_time_stamp);
  }
  // This count protects the starting stamp's data from the purge in advance, as the task reads
  // that data while it runs.
  --get_time_stamp_data(running.starting_time_stamp).running_started_tasks_;
  --number_of_running_tasks_;
  ++number_of_finished_tasks_;
  running_task_datas_.erase(task->node_->id);  // destroys the task and its run record
  advance(lock);
}

// Called without the lock, which it takes itself. The shift n adds to the present target: target 6
// with n = 2 becomes 8. With one thread, n is checked but the target stays.
void AbstractMachineGlobalData::change_targeted_time_stamp(AbstractTask *task, std::int64_t n) {
  const std::int64_t id = registered_node(task).id;
  if (n < 1)
    throw std::invalid_argument(
        "A task can only change for a targeted time stamps greater or equal to its current targeted time stamp + 1. "
        "Task " +
        std::to_string(id) + " changed its targeted time stamp to its current time stamp + " + std::to_string(n) +
        ".");
  if (number_of_threads_ <= 1) return;
  Lock lock(mutex_);
  RunningTaskData &running = get_running_task_data(task);
  AbstractTimeStampData &old_target = get_time_stamp_data(running.targeted_time_stamp);
  --old_target.running_targeting_tasks_;
  --old_target.tasks_to_start_;
  running.targeted_time_stamp += n;
  // The new target needs its data before it can be counted, and must be counted before advance
  // looks for possible passes.
  create_time_stamp_datas_up_to(running.targeted_time_stamp);
  ++get_time_stamp_data(running.targeted_time_stamp).running_targeting_tasks_;
  advance(lock);
}

// Takes the held lock and releases it. Passes repeat while the batch stays empty, so several
// stamps without startable tasks can go by in one call.
void AbstractMachineGlobalData::advance(Lock &lock) {
  bool passed = false;
  while (current_time_stamp_tasks_.empty()) {
    const auto next = time_stamp_datas_.find(current_time_stamp_ + 1);
    // A task still targeting the next stamp blocks the pass, since its results are due there.
    if (next == time_stamp_datas_.end() || next->second->running_targeting_tasks_ != 0) break;
    make_pass(true, true);
    passed = true;
  }
  if (is_interrupted() || get_elapsed_time() > time_limit_) {
    if (is_interrupted()) interrupted_ = true;
    stop_ = true;
  } else if (!stop_) {
    // Drops past stamps where no running task started; erase returns the following entry, which
    // keeps the iteration valid.
    for (auto data = time_stamp_datas_.begin(); data != time_stamp_datas_.end();) {
      if (data->first < current_time_stamp_ && data->second->running_started_tasks_ == 0) {
        data = time_stamp_datas_.erase(data);
      } else {
        ++data;
      }
    }
  }
  stop_if_stalled();
  // Released before notifying, so woken workers can take the lock at once.
  lock.unlock();
  if (passed || stop_) condition_.notify_all();
}

}  // namespace bnblib
