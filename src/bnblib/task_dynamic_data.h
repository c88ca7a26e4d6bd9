// The per-run record of a task: made by the task's create_dynamic_data when
// the machine starts it, owned by the machine's record of the running task and
// destroyed after the run. Task families derive their run state from it.
#pragma once

namespace bnblib {

class AbstractTimeStampData;

class TaskDynamicData {
 public:
  virtual ~TaskDynamicData() = default;

  // Data of the time stamp at which the run started (not owned); set by the
  // machine before run and kept alive until the run has ended. Frozen while
  // the task runs, so the task reads it without the machine lock.
  AbstractTimeStampData *time_stamp_data = nullptr;
};

}  // namespace bnblib
