// Fixtures of the branch-and-bound driver tests: a solver task that runs a
// script, a stand-in root task installed in the factory slot, a machine whose
// time stamps a test sets up by hand, and small main contexts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/task_factories.h"
#include "minlp/driver/zorvan_task.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace drivertest {

// A solver task whose run_task calls its script; it can record its
// destruction.
class ScriptedTask : public zorvan::ZorvanTask {
 public:
  using Script = std::function<void(ScriptedTask &)>;

  // A root task of machine.
  ScriptedTask(zorvan::MachineGlobalData &machine, Script script);
  // A task made by the running task creator.
  ScriptedTask(zorvan::ZorvanTask &creator, Script script, std::shared_ptr<bnblib::AbstractNode> node = nullptr,
               zorvan::Counter cutting_plane_round = -2);
  ~ScriptedTask() override;

  std::int64_t get_duration() const override { return duration; }
  std::vector<double> get_priority() const override { return priority; }
  void run_task() override;

  Script script;
  std::int64_t duration = 1;
  std::vector<double> priority;
  std::function<void()> on_destroy;
};

// The script of the stand-in root task the next machine registers.
ScriptedTask::Script &root_script();

// Installs the stand-in root task for the lifetime of the object and
// restores the previous factories. Made by the machine's constructor, it
// starts the solve timers; its run runs root_script (then cleared) and opens
// one node, as the root task does.
class RootTaskSlot {
 public:
  explicit RootTaskSlot(ScriptedTask::Script script = nullptr);
  ~RootTaskSlot();
  RootTaskSlot(const RootTaskSlot &) = delete;
  RootTaskSlot &operator=(const RootTaskSlot &) = delete;

 private:
  zorvan::TaskFactories saved_;
};

// A machine whose time stamps and waiting tasks a test reaches directly.
class StateMachine : public zorvan::MachineGlobalData {
 public:
  using MachineGlobalData::MachineGlobalData;
  using MachineGlobalData::not_yet_available_tasks_;
  using MachineGlobalData::stop_;

  // Makes time_stamp current with fresh data for it and the next one.
  void set_time_stamp(std::int64_t time_stamp);
  TimeStampData &current() { return static_cast<TimeStampData &>(get_current_time_stamp_data()); }
  TimeStampData &next() { return static_cast<TimeStampData &>(get_next_time_stamp_data()); }
  // Registers task as a root and moves it out of the waiting table, as
  // the engine does before it pushes a task to the queue.
  std::unique_ptr<bnblib::AbstractTask> registered(std::unique_ptr<bnblib::AbstractTask> task);
  // Registers task as a root and starts it as a worker would: at the
  // current time stamp, with that start-order position, targeting the next
  // time stamp, with its run record. The machine keeps it.
  bnblib::AbstractTask &start(std::unique_ptr<bnblib::AbstractTask> task, std::int64_t position);
};

// Starts the clocks of a mixed-integer solve, as the solve entry does.
void start_solve_timers(ZV_context *zc);

// Machine parameters with that many threads and batch size.
bnblib::MachineParameters parameters(std::int64_t threads = 1, std::int64_t batch = 1);

// Adds variables of these types with bounds [lower, upper] and gives the
// context the feasibility scale of a solve (1).
void add_typed_variables(ZV_context *zc, const std::vector<int> &types, double lower, double upper);

// ZV_solve with no output.
int solve_quietly(ZV_context *zc);

// Integer, binary and continuous variables in [-20, 20].
void add_three_variables(ZV_context *zc);

// A solution at (1, 1, 0.5) with that objective and feasibility error
// offered to the pool of data (feasible without an error).
void offer(ZV_context *zc, zorvan::TimeStampData &data, double objective, double feasibility_error = 0.0,
           const std::string &origin = "TEST");

// A machine over a main context of three variables with its current and
// next time stamps set up.
class MachineStateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  zorvan::TimeStampData &cur() { return machine->current(); }
  zorvan::TimeStampData &next() { return machine->next(); }

  zvtest::ContextFixture zc;
  RootTaskSlot root;
  std::unique_ptr<StateMachine> machine;
};

}  // namespace drivertest
