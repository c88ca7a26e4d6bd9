// The branch-and-bound task queue: the engine's best-first heap, a held RENS
// and a held RINS task released every 512 picks or when the heap is empty,
// and tasks of a later restart kept back while nodes of the current one are
// open.
#include "minlp/driver/machine_task_manager.h"

#include <utility>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/zorvan_task.h"

namespace zorvan {

namespace {

// The task's information; tasks of other families count as no RENS, no RINS
// and no restart.
ZorvanTask::TaskInfo task_info_of(const bnblib::AbstractTask &task) {
  const auto *solver_task = dynamic_cast<const ZorvanTask *>(&task);
  return solver_task != nullptr ? solver_task->get_task_info() : ZorvanTask::TaskInfo();
}

// A held task due at this pick, moved out with its release mark updated.
std::unique_ptr<bnblib::AbstractTask> release_if_due(std::unique_ptr<bnblib::AbstractTask> &held, Counter &release_pick,
                                                     Counter pick, Counter picks_between, bool heap_empty) {
  if (!held || (pick <= release_pick + picks_between && !heap_empty)) return nullptr;
  release_pick = pick;
  return std::move(held);
}

}  // namespace

MachineTaskManager::MachineTaskManager(MachineGlobalData &machine)
    : bnblib::AbstractMachineTaskManager(machine), queue_(machine) {}

// Members go in reverse order of declaration: the heap, the held RINS task,
// then the held RENS task.
MachineTaskManager::~MachineTaskManager() = default;

Counter MachineTaskManager::get_size() const {
  return queue_.get_size() + (held_rens_task_ ? 1 : 0) + (held_rins_task_ ? 1 : 0);
}

void MachineTaskManager::push_task(std::unique_ptr<bnblib::AbstractTask> task) {
  const ZorvanTask::TaskInfo info = task ? task_info_of(*task) : ZorvanTask::TaskInfo();
  if (info.is_rens) {
    held_rens_task_ = std::move(task);
  } else if (info.is_rins) {
    held_rins_task_ = std::move(task);
  } else {
    queue_.push_task(std::move(task));
  }
}

std::unique_ptr<bnblib::AbstractTask> MachineTaskManager::pop_task() {
  ++pick_count_;
  const bool heap_empty = queue_.get_size() == 0;
  if (auto task = release_if_due(held_rens_task_, rens_release_pick_, pick_count_, kHeldTaskPicks, heap_empty))
    return task;
  if (auto task = release_if_due(held_rins_task_, rins_release_pick_, pick_count_, kHeldTaskPicks, heap_empty))
    return task;
  const bnblib::AbstractTask *top = queue_.get_top_task();
  if (top == nullptr) return nullptr;
  const auto &data = static_cast<const TimeStampData &>(machine_->get_current_time_stamp_data());
  if (data.open_nodes != 0 && task_info_of(*top).restart_index > data.restart_index) return nullptr;
  return queue_.pop_task();
}

}  // namespace zorvan
