// What stops a machine: a task's error of any kind, an error of the machine's
// own bookkeeping, and a state in which tasks wait but none can ever start.
// Each is reported on standard error and makes run return 1.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bnblib/harness/parameters.h"
#include "bnblib/harness/trace_files.h"
#include "script_machine.h"
#include "support/scratch_dir.h"

namespace {

using bnbtest::ScriptMachine;
using bnbtest::ScriptTask;
using bnbtest::TaskSpec;

bnblib::MachineParameters parameters(std::int64_t threads, const std::string &prefix = "") {
  return bnbtest::machine_parameters(threads, threads, prefix);
}

std::string report(const std::string &text) { return "\nInternal error:\n===============\n" + text + "\n\n"; }

// Tasks a case makes but never registers; they outlive the machine.
using Unregistered = std::vector<std::unique_ptr<ScriptTask>>;

ScriptTask &unregistered_task(ScriptTask &t, Unregistered &kept) {
  kept.push_back(std::make_unique<ScriptTask>(t.machine(), TaskSpec{}));
  return *kept.back();
}

struct FailureCase {
  const char *what;
  std::function<void(ScriptTask &, Unregistered &)> body;  // of the only root, after it registered a child
  std::string text;
};

TEST(MachineFailure, AnErrorOfATaskOrOfTheBookkeepingStopsTheRun) {
  const FailureCase cases[] = {
      {"a standard error", [](ScriptTask &, Unregistered &) { throw std::runtime_error("the task failed"); },
       "the task failed"},
      {"an error of another type", [](ScriptTask &, Unregistered &) { throw 42; },
       "An exception that is not a standard exception was raised."},
      {"a successor that was never registered",
       [](ScriptTask &t, Unregistered &kept) { unregistered_task(t, kept).add_predecessor(t); },
       "'get_running_task_data' called for a task that is not registered."},
  };
  for (const FailureCase &c : cases) {
    for (std::int64_t threads : {1, 3}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      zvtest::ScratchDir dir;
      Unregistered kept;
      TaskSpec root;
      root.body = [&](ScriptTask &t) {
        t.machine().add_task(&t, std::make_unique<ScriptTask>(t.machine(), TaskSpec{}));
        c.body(t, kept);
      };
      ScriptMachine machine(parameters(threads, dir.path("trace")), {root});
      testing::internal::CaptureStderr();
      const std::int32_t status = machine.run();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), report(c.text));
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(machine.must_stop());
      // The child never started; the failed task's row is complete.
      const auto table = bnbtest::read_trace_file(dir.path("trace") + "_tasks.csv");
      ASSERT_EQ(table.size(), 2u);
      EXPECT_EQ(table[1][0], "0");
      EXPECT_EQ(table[1][6], "1");
      EXPECT_NE(table[1][3], "0");
      EXPECT_EQ(table[1][9], "position 0");
    }
  }
}

// Holds the tasks pushed into it and never gives one out.
class WithholdingTaskManager : public bnblib::AbstractMachineTaskManager {
 public:
  using AbstractMachineTaskManager::AbstractMachineTaskManager;
  std::int64_t get_size() const override { return static_cast<std::int64_t>(tasks_.size()); }
  void push_task(std::unique_ptr<bnblib::AbstractTask> task) override { tasks_.push_back(std::move(task)); }
  std::unique_ptr<bnblib::AbstractTask> pop_task() override { return nullptr; }

 private:
  std::deque<std::unique_ptr<bnblib::AbstractTask>> tasks_;
};

class WithholdingMachine : public ScriptMachine {
 public:
  using ScriptMachine::ScriptMachine;
  std::unique_ptr<bnblib::AbstractMachineTaskManager> create_task_manager() override {
    return std::make_unique<WithholdingTaskManager>(*this);
  }
};

TEST(MachineFailure, WaitingTasksThatCanNeverStartStopTheRun) {
  for (std::int64_t threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    WithholdingMachine withholding(parameters(threads), {TaskSpec{}, TaskSpec{}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(withholding.run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              report("The machine cannot go on at time stamp 0: nothing runs, no task can start and 2 wait."));

    // A child waits for a task that is never registered; its sibling runs.
    Unregistered kept;
    TaskSpec root;
    root.body = [&kept](ScriptTask &t) {
      auto waiting = std::make_unique<ScriptTask>(t.machine(), TaskSpec{});
      waiting->add_predecessor(unregistered_task(t, kept));
      t.machine().add_task(&t, std::move(waiting));
      t.machine().add_task(&t, std::make_unique<ScriptTask>(t.machine(), TaskSpec{}));
    };
    ScriptMachine machine(parameters(threads), {root});
    testing::internal::CaptureStderr();
    EXPECT_EQ(machine.run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              report("The machine cannot go on at time stamp 2: nothing runs, no task can start and 1 wait."));
    EXPECT_EQ(machine.log.index_of("end 0_1"), 3);
  }
}

}  // namespace
