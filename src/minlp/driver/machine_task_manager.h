// The task queue of the branch-and-bound machine: a best-first queue that
// holds a pending RENS and a pending RINS task aside (a newer one replaces
// the older) until 512 further picks or an empty queue, and keeps tasks of a
// later restart waiting while nodes of the current one are open.
#pragma once

#include <memory>

#include "bnblib/bfs_task_manager.h"
#include "minlp/driver/counter.h"

namespace zorvan {

class MachineGlobalData;

class MachineTaskManager : public bnblib::AbstractMachineTaskManager {
 public:
  explicit MachineTaskManager(MachineGlobalData &machine);
  // Destroys the queued tasks, then the held RINS task, then the held RENS task.
  ~MachineTaskManager() override;

  // Queued tasks plus one for each held task.
  Counter get_size() const override;
  void push_task(std::unique_ptr<bnblib::AbstractTask> task) override;
  std::unique_ptr<bnblib::AbstractTask> pop_task() override;

 private:
  static constexpr Counter kHeldTaskPicks = 512;

  Counter pick_count_ = 0;
  Counter rens_release_pick_ = -99999;
  Counter rins_release_pick_ = -99999;
  std::unique_ptr<bnblib::AbstractTask> held_rens_task_;
  std::unique_ptr<bnblib::AbstractTask> held_rins_task_;
  bnblib::BfsMachineTaskManager queue_;
};

}  // namespace zorvan
