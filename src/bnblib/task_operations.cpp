// The machine operations a running task calls: its run record, publishing
// into its targeted time stamp, its position and worker, and the stop test.
#include <mutex>

#include "bnblib/abstract_machine.h"
#include "bnblib/interrupt.h"

namespace bnblib {

TaskDynamicData *AbstractMachineGlobalData::get_task_dynamic_data(AbstractTask *task) {
  std::lock_guard<std::mutex> lock(mutex_);
  return get_running_task_data(task).dynamic_data.get();
}

void AbstractMachineGlobalData::update_targeted_time_stamp_data(
    AbstractTask *task, const std::function<void(AbstractTimeStampData &)> &function) {
  std::lock_guard<std::mutex> lock(mutex_);
  function(get_time_stamp_data(get_running_task_data(task).targeted_time_stamp));
}

std::int64_t AbstractMachineGlobalData::get_running_task_position(AbstractTask *task) {
  std::lock_guard<std::mutex> lock(mutex_);
  return get_running_task_data(task).position;
}

std::int64_t AbstractMachineGlobalData::get_running_task_thread(AbstractTask *task) {
  std::lock_guard<std::mutex> lock(mutex_);
  return get_running_task_data(task).thread;
}

bool AbstractMachineGlobalData::must_stop() const { return stop_ || is_interrupted(); }

bool AbstractMachineGlobalData::was_interrupted() const { return interrupted_; }

}  // namespace bnblib
