// The solver task base: construction with its task information, the run
// record, and registration of new tasks under the running one.
#include "minlp/driver/zorvan_task.h"

#include <utility>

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

void ZorvanTask::run() { run_task(); }

MachineGlobalData &ZorvanTask::get_machine() const {
  return static_cast<MachineGlobalData &>(*bnblib::AbstractTask::get_machine());
}

ZorvanTask::TaskInfo &ZorvanTask::get_task_info() const { return static_cast<TaskInfo &>(*task_info_); }

void ZorvanTask::add_task(std::unique_ptr<bnblib::AbstractTask> task) {
  get_machine().add_task(this, std::move(task));
}

}  // namespace zorvan
