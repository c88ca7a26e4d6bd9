// The engine's own task manager: a binary max-heap under task_ranks_below,
// so the task with the smallest priority vector comes first and equal
// priorities go depth first along the task tree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bnblib/task_manager.h"

namespace bnblib {

// The heap order as a function object over owned tasks.
struct TaskRanksBelow {
  bool operator()(const std::unique_ptr<AbstractTask> &a, const std::unique_ptr<AbstractTask> &b) const;
};

class BfsMachineTaskManager : public AbstractMachineTaskManager {
 public:
  explicit BfsMachineTaskManager(AbstractMachineGlobalData &machine);
  // Destroys the waiting tasks, last array element first.
  ~BfsMachineTaskManager() override;

  std::int64_t get_size() const override;
  void push_task(std::unique_ptr<AbstractTask> task) override;
  std::unique_ptr<AbstractTask> pop_task() override;
  // The top of the heap (not removed), null when empty.
  AbstractTask *get_top_task() const;

 private:
  TaskRanksBelow ordering_;
  std::vector<std::unique_ptr<AbstractTask>> heap_;  // children of i at 2i + 1 and 2i + 2
};

}  // namespace bnblib
