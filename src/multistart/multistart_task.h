// The base of the multistart's tasks (the root task and the solve tasks):
// their run record, the run that turns running out of memory into a stop of
// the machine with -503, and the counters of their sub-solves.
//
// bnblib::AbstractTask is a virtual base: the most derived task's
// constructor initialises it with the machine.
#pragma once

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "bnblib/abstract_task.h"
#include "bnblib/task_dynamic_data.h"
#include "minlp/driver/nlp_statistics.h"
#include "minlp/driver/solution.h"
#include "zorvan.h"

namespace zorvan {
namespace multistart {

class MachineGlobalData;
class TimeStampData;

class ZorvanTask : public virtual bnblib::AbstractTask {
 public:
  // The multistart tasks carry no static information.
  class TaskInfo : public bnblib::AbstractTask::AbstractTaskInfo {};

  // The record of one run; closes the log file when released.
  class DynamicData : public bnblib::TaskDynamicData {
   public:
    explicit DynamicData(ZorvanTask &task);
    ~DynamicData() override;
    DynamicData(const DynamicData &) = delete;
    DynamicData &operator=(const DynamicData &) = delete;

    // The data of the time stamp at which the run started.
    const TimeStampData &start_time_stamp_data() const;

    ZorvanTask *task_;  // not owned
    ZorvanNlpStatistics nlp_statistics_;
    std::FILE *log_stream_ = nullptr;  // the per-solve log; null while not open
    std::chrono::steady_clock::time_point start_time_;
    double work_ = 0.0;  // evaluation work not yet turned into time stamps
    std::shared_ptr<Solution> optimal_solution_;  // the final solution of a solve that returned 0
    // What the iteration hook could not do on the machine, raised again
    // after the sub-solve (nothing is thrown through the solver).
    std::exception_ptr hook_failure_;
  };

  std::unique_ptr<bnblib::TaskDynamicData> create_dynamic_data() override;
  std::unique_ptr<bnblib::AbstractTask::AbstractTaskInfo> create_task_info() const override;
  // Runs run_task; out of memory (ZvFatalError -503, std::bad_alloc) stops
  // the machine as out of memory, another fatal code becomes an error of the
  // task, every other exception goes on to the machine.
  void run() final;
  virtual void run_task() = 0;

  MachineGlobalData &get_machine() const;
  // This running task's run record.
  DynamicData &get_dynamic_data();

  // Adds the counters of the solved sub-context to data's.
  static void add_nlp_statistics(DynamicData &data, ZV_context *solved);

 protected:
  ZorvanTask();
};

// Merges a task's statistics into ts (inside
// update_targeted_time_stamp_data). The solutions of a solve reach the pools
// through its row of the solve table when the time stamp is reported, in
// solve-id order, so that which of two equivalent solutions stays does not
// depend on which solve finished first.
void publish_task_results(const ZorvanTask::DynamicData &data, TimeStampData &ts);

}  // namespace multistart
}  // namespace zorvan
