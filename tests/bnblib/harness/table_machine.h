// A machine whose tables a test sets up by hand: it registers tasks, moves
// them between the tables as the run would, and exposes the counters, so that
// one step of the engine can be checked without running the machine. Also
// plain tasks with a fixed duration and priority, and solutions ordered by
// one value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bnblib/abstract_machine.h"
#include "bnblib/abstract_solution.h"
#include "bnblib/harness/parameters.h"

namespace bnbtest {

// A task that does nothing, with a fixed duration and priority; it can record
// its destruction.
class PlainTask : public bnblib::AbstractTask {
 public:
  PlainTask(bnblib::AbstractMachineGlobalData &machine, std::int64_t duration = 1,
            std::vector<double> priority = {}, bool *destroyed = nullptr)
      : AbstractTask(machine), duration_(duration), priority_(std::move(priority)), destroyed_(destroyed) {}
  ~PlainTask() override {
    if (destroyed_) *destroyed_ = true;
  }
  std::int64_t get_duration() const override { return duration_; }
  std::vector<double> get_priority() const override { return priority_; }
  void run() override {}

 private:
  std::int64_t duration_;
  std::vector<double> priority_;
  bool *destroyed_;
};

// A solution ranked by its value alone (smaller is better); equal values are
// one entry of a pool.
class ValueSolution : public bnblib::AbstractSolution {
 public:
  explicit ValueSolution(double value) : value(value) {}
  bool is_better_than(const bnblib::AbstractSolution &other) const override {
    return value < static_cast<const ValueSolution &>(other).value;
  }
  double value;
};

// The values of a pool, best first.
inline std::vector<double> pool_values(const bnblib::SolutionPool &pool) {
  std::vector<double> values;
  for (const auto &solution : pool.get_solutions()) values.push_back(static_cast<const ValueSolution &>(*solution).value);
  return values;
}

class TableMachine : public bnblib::AbstractMachineGlobalData {
 public:
  using AbstractMachineGlobalData::AbstractMachineGlobalData;
  using AbstractMachineGlobalData::current_time_stamp_;
  using AbstractMachineGlobalData::current_time_stamp_tasks_;
  using AbstractMachineGlobalData::next_task_id_;
  using AbstractMachineGlobalData::not_yet_available_tasks_;
  using AbstractMachineGlobalData::number_of_finished_tasks_;
  using AbstractMachineGlobalData::number_of_running_tasks_;
  using AbstractMachineGlobalData::task_manager_;

  // Registers task under father and returns it (still owned by the machine).
  template <class Task>
  Task *add(bnblib::AbstractTask *father, std::unique_ptr<Task> task) {
    Task *raw = task.get();
    add_task(father, std::move(task));
    return raw;
  }
  PlainTask *add_plain(bnblib::AbstractTask *father, std::vector<double> priority = {}) {
    return add(father, std::make_unique<PlainTask>(*this, 1, std::move(priority)));
  }

  // Moves a registered task out of the waiting table.
  std::unique_ptr<bnblib::AbstractTask> take(bnblib::AbstractTask *task) {
    auto record = not_yet_available_tasks_.find(task->get_node()->id);
    std::unique_ptr<bnblib::AbstractTask> owned = std::move(record->second->task);
    not_yet_available_tasks_.erase(record);
    return owned;
  }

  // Moves a registered task into the running table with that target, as a
  // worker would take it.
  void start(bnblib::AbstractTask *task, std::int64_t targeted_time_stamp) {
    auto running = std::make_unique<RunningTaskData>();
    running->targeted_time_stamp = targeted_time_stamp;
    running->task = take(task);
    running_task_datas_.emplace(task->get_node()->id, std::move(running));
    ++number_of_running_tasks_;
  }

  // Makes time_stamp current, with data for it and, when asked, the next.
  void set_time_stamp(std::int64_t time_stamp, bool with_next) {
    current_time_stamp_ = time_stamp;
    time_stamp_datas_[time_stamp] = create_time_stamp_data();
    if (with_next) time_stamp_datas_[time_stamp + 1] = create_time_stamp_data();
  }

  // The string ids of the batch, front to back.
  std::vector<std::string> batch_ids() const {
    std::vector<std::string> ids;
    for (const auto &task : current_time_stamp_tasks_) ids.push_back(task->get_name());
    return ids;
  }
};

}  // namespace bnbtest
