// The deterministic parallel machine. It advances through numbered time
// stamps; at each it starts a batch of ready tasks; a task's results go into
// the data of the time stamp it targets (its start plus its duration, later
// when postponed) and become visible only when the machine passes to it. So
// which tasks start when, their order, string ids and positions follow from
// the parameters and the tasks' own computations, not from thread timing.
//
// One non-recursive mutex guards all state and all time-stamp data. The
// virtual operations below, the functions given to
// update_targeted_time_stamp_data and the tasks' create_dynamic_data,
// get_duration, get_name, get_extra and destructors run under it and must not
// call a locking operation. Derived machines override the first five virtual
// operations and register their root tasks in their constructors.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bnblib/abstract_task.h"
#include "bnblib/machine_parameters.h"
#include "bnblib/task_dynamic_data.h"
#include "bnblib/task_manager.h"
#include "bnblib/time_stamp_data.h"

namespace bnblib {

class AbstractMachineGlobalData {
 public:
  using AbstractTimeStampData = bnblib::AbstractTimeStampData;
  using Clock = std::chrono::steady_clock;

  // One per running task.
  struct RunningTaskData {
    std::unique_ptr<AbstractTask> task;
    std::int64_t starting_time_stamp = 0;
    std::int64_t targeted_time_stamp = 0;
    std::int64_t position = 0;  // start-order number
    std::int64_t thread = 0;    // worker index
    Clock::time_point start_time;
    std::unique_ptr<TaskDynamicData> dynamic_data;
  };

  // One per registered task that may not start yet.
  struct NotYetAvailableTaskData {
    std::unique_ptr<AbstractTask> task;
    std::int64_t earliest_time_stamp = 0;
    std::int64_t number_of_pending_predecessors = 0;
  };

  // One trace row per started task, written to the tasks file in this order.
  struct GanttTask {
    std::string task;  // get_name at the start
    std::int64_t position = 0;
    double start = 0.0;  // seconds since the machine's construction
    double end = 0.0;
    std::int64_t thread = 0;
    std::int64_t time_stamp = 0;
    std::int64_t targeted_time_stamp = 0;  // after postponements
    std::string node_id;
    std::string father_node_id;  // "" for a root
    std::string extra;
  };

  // Copies the parameters and takes the start time; the time stamp is -1
  // until run starts. A batch size or a thread count below 1 is refused
  // (invalid argument).
  explicit AbstractMachineGlobalData(const MachineParameters &parameters);
  AbstractMachineGlobalData(const AbstractMachineGlobalData &) = delete;
  AbstractMachineGlobalData &operator=(const AbstractMachineGlobalData &) = delete;

  // Virtual operations, in the order of the class's table.

  // The manager used by run; the base's is a BfsMachineTaskManager.
  virtual std::unique_ptr<AbstractMachineTaskManager> create_task_manager();
  // Destroys every table, and with them every task not yet ended.
  virtual ~AbstractMachineGlobalData();
  // New data for one time stamp.
  virtual std::unique_ptr<AbstractTimeStampData> create_time_stamp_data();
  // Each pass, before the time stamp advances: derived machines merge into
  // the next time stamp's data. The base does nothing.
  virtual void process_time_stamp();
  // At the end of each pass but the first of run.
  virtual void display_progress();
  // First in each pass: the current pool into the next time stamp's pool,
  // node statistics carried forward.
  virtual void copy_solutions_to_next_time_stamp();
  // Right after the time stamp advanced: releases the ready tasks to the
  // manager (in ranks_below order) and fills the batch.
  virtual void fill_current_time_stamp_tasks();

  // Runs the machine to its end; 0, also after a stop, or 1 after a task's
  // run raised an error, after an error of the machine's own bookkeeping or
  // when it could go no further with tasks waiting (each reported on standard
  // error). The interrupt handler is installed while it runs. Only the trace
  // files' errors leave it.
  std::int32_t run();

  // Operations for tasks; each takes the machine lock itself, callers never
  // hold it.

  // Registers task under the running task father (nullptr for a root task):
  // it starts no earlier than the father's targeted time stamp.
  void add_task(AbstractTask *father, std::unique_ptr<AbstractTask> task);
  // Moves the running task's target n >= 1 time stamps later (nothing with
  // one thread; n below 1 is refused with any thread count).
  void change_targeted_time_stamp(AbstractTask *task, std::int64_t n);
  // The running task's per-run record, valid until its run ends.
  TaskDynamicData *get_task_dynamic_data(AbstractTask *task);
  // Applies function, under the lock, to the data of the time stamp the
  // running task targets: how a task publishes its results.
  void update_targeted_time_stamp_data(AbstractTask *task,
                                       const std::function<void(AbstractTimeStampData &)> &function);
  // The running task's start-order number, which does not depend on timing.
  std::int64_t get_running_task_position(AbstractTask *task);
  // The index of the worker that runs the task.
  std::int64_t get_running_task_thread(AbstractTask *task);

  // Lock-free.
  double get_elapsed_time() const;  // seconds since construction
  bool must_stop() const;           // stop_ set or an interrupt received
  // An interrupt arrived while run ran; kept after run returned, when the
  // process-wide record is cleared.
  bool was_interrupted() const;

  // Lock-free queries for the machine's own code and derived machines,
  // called with the lock held (or during a pass, when no task runs).
  AbstractTimeStampData &get_time_stamp_data(std::int64_t time_stamp);
  AbstractTimeStampData &get_current_time_stamp_data();
  AbstractTimeStampData &get_next_time_stamp_data();
  RunningTaskData &get_running_task_data(AbstractTask *task);
  NotYetAvailableTaskData &get_not_yet_available_task_data(AbstractTask *task);
  std::int64_t get_number_of_tasks() const;
  bool is_finished() const;

 protected:
  friend AbstractTimeStampData;  // reads the batch size and the thread count

  // The two trace files, after the workers have stopped; nothing without a
  // Gantt prefix. A file that cannot be opened throws a runtime error.
  void write_gantt_files();

  // The node of a registered task; a null or unregistered task is refused.
  static const AbstractTask::TaskNode &registered_node(const AbstractTask *task);

  std::int64_t number_of_tasks_per_time_stamp_;
  double time_limit_;
  std::int64_t number_of_threads_;
  std::string gantt_prefix_;
  std::int64_t current_time_stamp_ = -1;
  Clock::time_point start_time_;
  std::unordered_map<std::int64_t, std::unique_ptr<AbstractTimeStampData>> time_stamp_datas_;
  std::int64_t next_task_id_ = 0;
  std::unordered_map<std::int64_t, std::unique_ptr<NotYetAvailableTaskData>> not_yet_available_tasks_;
  std::unique_ptr<AbstractMachineTaskManager> task_manager_;
  std::vector<std::unique_ptr<AbstractTask>> current_time_stamp_tasks_;  // workers take from the back
  std::unordered_map<std::int64_t, std::unique_ptr<RunningTaskData>> running_task_datas_;
  std::int64_t number_of_running_tasks_ = 0;
  std::int64_t number_of_finished_tasks_ = 0;
  std::int64_t number_of_started_tasks_ = 0;
  std::vector<GanttTask> gantt_tasks_;                             // indexed by position
  std::vector<std::pair<std::int64_t, double>> time_stamp_changes_;  // (time stamp, seconds)
  std::condition_variable condition_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> interrupted_{false};
  std::int32_t status_ = 0;
  std::mutex mutex_;

 private:
  using Lock = std::unique_lock<std::mutex>;

  // The pass to the next time stamp; record adds a time-stamp change, display
  // shows the progress.
  void make_pass(bool record, bool display);
  // create_time_stamp_data, refusing a null result.
  std::unique_ptr<AbstractTimeStampData> new_time_stamp_data();
  // Data for every time stamp after the current one up to time_stamp.
  void create_time_stamp_datas_up_to(std::int64_t time_stamp);
  // The worker with index w: takes tasks, runs them and ends them until the
  // machine is finished or stopped. Never throws.
  void work(std::int64_t worker) noexcept;
  // Moves the last task of the batch into the running table (lock held).
  AbstractTask *start_last_task(std::int64_t worker);
  // The end bookkeeping of a task whose run has returned; releases the lock.
  void end_task(AbstractTask *task, Lock &lock);
  // After a task ended or was postponed: the passes that became possible, the
  // stop checks and the purge of past time stamps; releases the lock.
  void advance(Lock &lock);
  // Stops the machine when nothing runs, the batch is empty and no pass can
  // be made while tasks wait (lock held).
  void stop_if_stalled();
  // Writes the internal-error block, sets the status to 1 and stops (lock
  // held).
  void report_internal_error(const std::string &text);
};

}  // namespace bnblib
