// A machine whose tasks follow a script: each task has a fixed duration, may
// move its target, registers the children the script gives it (some waiting
// for a sibling), may wait until another task has started, and logs its
// start and end. For the machine's scheduling cases.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bnblib/abstract_machine.h"

namespace bnbtest {

class ScriptTask;

// The starts and ends of the tasks' runs, in the order they happened.
class EventLog {
 public:
  void add(const std::string &event);
  // Waits (at most a generous bound) until the event has happened.
  bool wait_for(const std::string &event);
  // Index of the event, -1 when it did not happen.
  std::int64_t index_of(const std::string &event) const;
  std::vector<std::string> events() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

struct TaskSpec {
  std::int64_t duration = 1;
  std::int64_t postpone = 0;  // change_targeted_time_stamp by this much when above 0
  std::vector<TaskSpec> children;
  std::vector<std::pair<std::size_t, std::size_t>> links;  // (child that waits, child it waits for)
  std::string waits_for;                                   // string id whose start ends the run
  std::function<void(ScriptTask &)> body;                  // runs first
};

// A root with a chain of length tasks of duration 1 below it (the root
// included).
TaskSpec chain(std::size_t length);

class ScriptMachine : public bnblib::AbstractMachineGlobalData {
 public:
  ScriptMachine(const bnblib::MachineParameters &parameters, const std::vector<TaskSpec> &roots, bool quiet = true);
  void display_progress() override {
    if (!quiet_) AbstractMachineGlobalData::display_progress();
  }
  std::int64_t threads() const { return number_of_threads_; }
  // The root registered in that place (owned by the machine).
  ScriptTask *root(std::size_t index) const { return roots_.at(index); }
  // Notes what a task found wrong.
  void fail(const std::string &failure);
  std::vector<std::string> failures() const;

  EventLog log;

  using AbstractMachineGlobalData::gantt_tasks_;
  using AbstractMachineGlobalData::next_task_id_;

 private:
  bool quiet_;
  std::vector<ScriptTask *> roots_;
  mutable std::mutex failures_mutex_;
  std::vector<std::string> failures_;
};

class ScriptTask : public bnblib::AbstractTask {
 public:
  ScriptTask(ScriptMachine &machine, TaskSpec spec);
  std::int64_t get_duration() const override { return spec_.duration; }
  std::string get_extra(const bnblib::TaskDynamicData &) const override;
  void run() override;
  ScriptMachine &machine() { return *machine_of_task_; }

 private:
  ScriptMachine *machine_of_task_;
  TaskSpec spec_;
  std::int64_t position_ = -1;
};

// The tasks file's rows as "NODE_ID TIME_STAMP->TARGETED_TIME_STAMP", in
// position order.
std::vector<std::string> schedule(const std::string &gantt_prefix);

}  // namespace bnbtest
