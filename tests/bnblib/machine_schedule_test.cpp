// Which task starts at which time stamp: batches, durations, the single-thread
// rules, postponed targets, children and predecessors, the time limit; and the
// refusals of the operations tasks call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bnblib/harness/parameters.h"
#include "bnblib/harness/trace_files.h"
#include "script_machine.h"
#include "support/scratch_dir.h"

namespace {

using bnbtest::chain;
using bnbtest::machine_parameters;
using bnbtest::ScriptMachine;
using bnbtest::ScriptTask;
using bnbtest::TaskSpec;

TaskSpec task(std::int64_t duration, std::vector<TaskSpec> children = {}) {
  TaskSpec spec;
  spec.duration = duration;
  spec.children = std::move(children);
  return spec;
}

// Id suffix for count steps down through first children: zeros(2) is "_0_0", so "1" + zeros(2)
// names a grandchild of root 1.
std::string zeros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "_0";
  return text;
}

// One run and what it must show. The schedule is compared whole, so an extra or missing task fails
// too; order adds what time stamps alone do not show and may stay empty.
struct ScheduleCase {
  const char *what;
  std::int64_t threads, batch;
  double time_limit;
  std::vector<TaskSpec> roots;
  std::vector<std::string> schedule;                     // "id start->target" by position
  std::vector<std::pair<std::string, std::string>> order;  // events that happen in this order
};

std::vector<ScheduleCase> schedule_cases() {
  std::vector<ScheduleCase> cases;

  // Despite duration 3 and postponement 5, root 0 targets 1, so its child starts at 1 and in turn
  // targets 2.
  TaskSpec long_task = task(3, {task(3)});
  long_task.postpone = 5;
  cases.push_back({"one thread: any duration targets the next time stamp, a postponement does nothing", 1, 4,
                   INFINITY, {long_task}, {"0 0->1", "0_0 1->2"}, {}});

  cases.push_back({"two threads, batch 2: two roots per time stamp in the manager's order", 2, 2, INFINITY,
                   std::vector<TaskSpec>(5, task(1)), {"0 0->1", "1 0->1", "2 1->2", "3 1->2", "4 2->3"}, {}});

  // 0 -> 0_0 -> 0_0_0 -> 0_0_0_0, which starts at 3 and registers a task of
  // duration 3 and a chain of four; the long one ends only once the chain's
  // third task has started at 6.
  const std::string c = "0_0_0_0", l = c + "_0", s = c + "_1";
  // The long task starts at 4 and targets 4 + 3 = 7. Holding it until a chain task starts at 6
  // proves that the machine moves on without it; the second order pair demands that it ends before
  // the chain's last task starts at 7.
  TaskSpec waiting_long = task(3);
  waiting_long.waits_for = s + "_0_0";
  cases.push_back({"a task from 4 to 7 lets the machine pass to 5 and 6, not 7", 2, 2, INFINITY,
                   {task(1, {task(1, {task(1, {task(1, {waiting_long, chain(4)})})})})},
                   {"0 0->1", "0_0 1->2", "0_0_0 2->3", c + " 3->4", l + " 4->7", s + " 4->5", s + "_0 5->6",
                    s + "_0_0 6->7", s + "_0_0_0 7->8"},
                   {{"start " + s + "_0_0", "end " + l}, {"end " + l, "start " + s + "_0_0_0"}}});

  // Root 0 targets 0 + 9 = 9 and is held until the chain task with eight zeros has started, which
  // happens at 8. Its child must still not start before 9.
  TaskSpec father = task(9, {task(1)});
  father.waits_for = "1" + zeros(8);
  ScheduleCase nine{"a child of a task targeting 9 starts at 9, though workers idle before", 2, 2, INFINITY,
                    {father, chain(10)}, {"0 0->9"}, {{"end 0", "start 0_0"}}};
  // Chain task k starts at k: k = 0 gives "1 0->1", and k = 9 gives the id with nine zeros and
  // "9->10".
  for (int k = 0; k < 10; ++k)
    nine.schedule.push_back("1" + zeros(k) + " " + std::to_string(k) + "->" + std::to_string(k + 1));
  nine.schedule.push_back("0_0 9->10");
  cases.push_back(nine);

  // A link names the waiting child first, so child 2 waits for children 0 and 1. These target 1 +
  // 1 = 2 and 1 + 3 = 4, and the later target sets the start of child 2.
  TaskSpec parent = task(1, {task(1), task(3), task(1)});
  parent.links = {{2, 0}, {2, 1}};
  cases.push_back({"a task with two predecessors starts after both, at the later target", 2, 2, INFINITY,
                   {parent}, {"0 0->1", "0_0 1->2", "0_1 1->4", "0_2 4->5"},
                   {{"end 0_0", "start 0_2"}, {"end 0_1", "start 0_2"}}});

  // Reaching the limit is no failure: the run still returns 0, and root 1 has no row because it
  // never starts.
  cases.push_back({"a time limit of 0 stops the machine at the first task end", 1, 1, 0.0, {task(1), task(1)},
                   {"0 0->1"}, {}});
  return cases;
}

TEST(MachineSchedule, Cases) {
  for (const ScheduleCase &c : schedule_cases()) {
    SCOPED_TRACE(c.what);
    zvtest::ScratchDir dir;
    const std::string prefix = dir.path("trace");
    ScriptMachine machine(machine_parameters(c.threads, c.batch, prefix, c.time_limit), c.roots);
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(bnbtest::schedule(prefix), c.schedule);
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(machine.failures().empty()) << machine.failures().front();
    for (const auto &[first, then] : c.order) {
      // A missing event has index -1, which would pass as earlier than the other; hence this
      // check. A missing second event fails the comparison below by itself.
      EXPECT_NE(machine.log.index_of(first), -1) << first;
      EXPECT_LT(machine.log.index_of(first), machine.log.index_of(then)) << first << " before " << then;
    }
    // Rows by position; each task saw its own position while it ran.
    const auto table = bnbtest::read_trace_file(prefix + "_tasks.csv");
    for (std::size_t r = 1; r < table.size(); ++r) {
      EXPECT_EQ(table[r][1], std::to_string(r - 1));
      EXPECT_EQ(table[r][9], "position " + table[r][1]);
    }
  }
}

// The message of what the body of the only root task raised.
struct RefusalCase {
  const char *what;
  std::int64_t threads;
  std::function<void(ScriptTask &)> call;
  std::string message;
  // The id the machine would give out next. The roots hold 0 and 1, so 2 means that the refused
  // call used up no id.
  std::int64_t next_id;
};

TEST(MachineSchedule, RefusedOperationsReachTheTask) {
  const RefusalCase cases[] = {
      {"a change by 0, even with one thread", 1,
       [](ScriptTask &t) { t.machine().change_targeted_time_stamp(&t, 0); },
       "A task can only change for a targeted time stamps greater or equal to its current targeted time stamp + 1. "
       "Task 0 changed its targeted time stamp to its current time stamp + 0.", 2},
      {"a change by -2", 3, [](ScriptTask &t) { t.machine().change_targeted_time_stamp(&t, -2); },
       "A task can only change for a targeted time stamps greater or equal to its current targeted time stamp + 1. "
       "Task 0 changed its targeted time stamp to its current time stamp + -2.", 2},
      {"a child of duration 0", 2,
       [](ScriptTask &t) { t.machine().add_task(&t, std::make_unique<ScriptTask>(t.machine(), task(0))); },
       "A task can only target time stamps greater or equal to its starting time stamp + 1. "
       "Added task 2 targets its starting time stamp + 0.", 2},
      {"a father that waits (one thread: root 1 starts after root 0)", 1,
       [](ScriptTask &t) {
         // The child already has its name 1_0 and its id 2 when the father is refused, so this
         // case uses up an id and expects 3 next, unlike the child of duration 0.
         t.machine().add_task(t.machine().root(1), std::make_unique<ScriptTask>(t.machine(), task(1)));
       },
       "The father of a task must be a currently running task. Task '1_0', id: '2'. Father: '1' id '1'.", 3},
      {"an empty publishing function", 2,
       [](ScriptTask &t) { t.machine().update_targeted_time_stamp_data(&t, nullptr); }, "bad_function_call", 2},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.what);
    TaskSpec root;
    std::string message;
    root.body = [&](ScriptTask &t) {
      // Caught inside the body, so that the error does not reach the machine, which would stop and
      // return 1. If nothing is thrown, message stays empty and the comparison after the run
      // fails.
      try {
        c.call(t);
      } catch (const std::exception &error) {
        message = error.what();
      }
    };
    ScriptMachine machine(machine_parameters(c.threads, 2), {root, task(1)});
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(machine.next_task_id_, c.next_id);
    // A start and an end for each root; a refused child that ran all the same would add more.
    EXPECT_EQ(machine.log.events().size(), 4u);  // both roots ran
  }
}

TEST(MachineSchedule, BatchSizeAndThreadCountBelowOneAreRefused) {
  EXPECT_THROW(ScriptMachine(machine_parameters(0, 2), {}), std::invalid_argument);
  EXPECT_THROW(ScriptMachine(machine_parameters(2, 0), {}), std::invalid_argument);
  // EXPECT_THROW checks only the type, so the text needs its own try block; FAIL is reached only
  // if the constructor accepts -1.
  try {
    ScriptMachine machine(machine_parameters(-1, 2), {});
    FAIL();
  } catch (const std::invalid_argument &error) {
    EXPECT_STREQ(error.what(), "The machine's 'number_of_threads' must be at least 1, not -1.");
  }
}

}  // namespace
