// Where ready tasks wait until a time stamp takes them into its batch, and
// the fixed order of task-tree nodes that every manager falls back to.
#pragma once

#include <cstdint>
#include <memory>

#include "bnblib/abstract_task.h"

namespace bnblib {

class AbstractMachineGlobalData;

class AbstractMachineTaskManager {
 public:
  explicit AbstractMachineTaskManager(AbstractMachineGlobalData &machine);
  virtual ~AbstractMachineTaskManager() = default;
  AbstractMachineTaskManager(const AbstractMachineTaskManager &) = delete;
  AbstractMachineTaskManager &operator=(const AbstractMachineTaskManager &) = delete;

  virtual std::int64_t get_size() const = 0;
  virtual void push_task(std::unique_ptr<AbstractTask> task) = 0;
  // The next task, null when none may be given out.
  virtual std::unique_ptr<AbstractTask> pop_task() = 0;

 protected:
  AbstractMachineGlobalData *machine_;  // the owning machine; not owned
};

// True when a ranks below b (is served after it): the deeper node first; at
// equal depth the climb to the first pair of ancestors with one father
// decides, the earlier-created sibling first, of two roots the older. A
// strict total order on distinct nodes.
bool ranks_below(const AbstractTask::TaskNode &a, const AbstractTask::TaskNode &b);

// The order of BfsMachineTaskManager: b's priority vector lexicographically
// smaller than a's; equal vectors fall back to ranks_below of the nodes.
bool task_ranks_below(const AbstractTask &a, const AbstractTask &b);

}  // namespace bnblib
