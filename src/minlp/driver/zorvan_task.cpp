// The solver task base: construction with its task information, the run
// record, the run that turns running out of memory into a result of the
// targeted time stamp, and registration of new tasks under the running one.
#include "minlp/driver/zorvan_task.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "context/fatal_error.h"
#include "minlp/driver/machine_global_data.h"

namespace zorvan {

ZorvanTask::DynamicData::DynamicData(ZorvanTask &task) : task(&task), start_time(std::chrono::steady_clock::now()) {}

ZorvanTask::ZorvanTask(std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round)
    : node(std::move(node)) {
  parameters.cutting_plane_round = cutting_plane_round;
  task_info_ = create_task_info();
}

ZorvanTask::ZorvanTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round)
    : ZorvanTask(std::move(node), cutting_plane_round) {
  get_task_info().restart_index = creator.get_task_info().restart_index;
}

ZorvanTask::~ZorvanTask() = default;

std::unique_ptr<bnblib::TaskDynamicData> ZorvanTask::create_dynamic_data() {
  return std::make_unique<DynamicData>(*this);
}

std::unique_ptr<bnblib::AbstractTask::AbstractTaskInfo> ZorvanTask::create_task_info() const {
  return std::make_unique<TaskInfo>();
}

namespace {

constexpr std::int32_t kOutOfMemory = -503;

}  // namespace

// Running out of memory ends the task but not the machine: the targeted
// time stamp records it, and the display stops the run (the driver answers
// -503). Another fatal code is an internal error of the task.
void ZorvanTask::run() {
  bool out_of_memory = false;
  try {
    run_task();
  } catch (const ZvFatalError &error) {
    if (error.code != kOutOfMemory)
      throw std::runtime_error("Task '" + get_name() + "' failed with code " + std::to_string(error.code) + ".");
    out_of_memory = true;
  } catch (const std::bad_alloc &) {
    out_of_memory = true;
  }
  if (!out_of_memory) return;
  get_machine().update_targeted_time_stamp_data(
      this, [](bnblib::AbstractTimeStampData &data) { static_cast<TimeStampData &>(data).out_of_memory = true; });
}

MachineGlobalData &ZorvanTask::get_machine() const {
  return static_cast<MachineGlobalData &>(*bnblib::AbstractTask::get_machine());
}

ZorvanTask::TaskInfo &ZorvanTask::get_task_info() const { return static_cast<TaskInfo &>(*task_info_); }

void ZorvanTask::add_task(std::unique_ptr<bnblib::AbstractTask> task) {
  get_machine().add_task(this, std::move(task));
}

}  // namespace zorvan
