// Interrupts while a machine runs: the first stops it (and only the machines
// running then), the next goes to the handler installed before, and the
// handler is removed when the run ends; the machine keeps the interrupt for
// its owner to read after the run.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "bnblib/harness/parameters.h"
#include "bnblib/interrupt.h"
#include "script_machine.h"

namespace {

using bnbtest::ScriptMachine;
using bnbtest::ScriptTask;
using bnbtest::TaskSpec;

std::atomic<int> host_interrupts{0};
void host_handler(int) { ++host_interrupts; }

bnblib::MachineParameters one_thread() { return bnbtest::machine_parameters(1, 1); }

// A root that raises count interrupts and notes what the machine says then,
// followed by a second root.
struct InterruptedRun {
  std::int32_t status;
  bool stopped_inside;
  std::size_t events;
  bool latched;  // was_interrupted after the run
};

InterruptedRun run_interrupted(int count) {
  TaskSpec root;
  bool stopped_inside = false;
  root.body = [&](ScriptTask &t) {
    for (int i = 0; i < count; ++i) std::raise(SIGINT);
    stopped_inside = t.machine().must_stop() && bnblib::is_interrupted();
  };
  ScriptMachine machine(one_thread(), {root, TaskSpec{}});
  const std::int32_t status = machine.run();
  return {status, stopped_inside, machine.log.events().size(), machine.was_interrupted()};
}

class Interrupts : public testing::Test {
 protected:
  void SetUp() override {
    host_interrupts = 0;
    saved_ = std::signal(SIGINT, host_handler);
  }
  void TearDown() override { std::signal(SIGINT, saved_); }

 private:
  void (*saved_)(int) = SIG_DFL;
};

TEST_F(Interrupts, FirstStopsTheRunningMachineOnly) {
  const InterruptedRun run = run_interrupted(1);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.stopped_inside);
  EXPECT_EQ(run.events, 2u);  // the second root never started
  EXPECT_EQ(host_interrupts, 0);
  EXPECT_TRUE(run.latched) << "the machine keeps the interrupt for its owner";
  EXPECT_FALSE(bnblib::is_interrupted());
  EXPECT_EQ(std::signal(SIGINT, host_handler), host_handler) << "the host's handler is back";

  // A later machine runs to its end.
  ScriptMachine later(one_thread(), {TaskSpec{}, TaskSpec{}});
  EXPECT_EQ(later.run(), 0);
  EXPECT_FALSE(later.must_stop());
  EXPECT_FALSE(later.was_interrupted());
  EXPECT_EQ(later.log.events().size(), 4u);
}

TEST_F(Interrupts, SecondGoesToTheHandlerBefore) {
  const InterruptedRun run = run_interrupted(3);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.stopped_inside);
  EXPECT_EQ(host_interrupts, 2);
  EXPECT_EQ(std::signal(SIGINT, host_handler), host_handler);
}

TEST(InterruptsDeathTest, SecondEndsTheProcessUnderTheDefaultHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGINT, SIG_DFL);
        run_interrupted(2);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

}  // namespace
