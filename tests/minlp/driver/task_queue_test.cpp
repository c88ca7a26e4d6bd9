// The branch-and-bound task queue: held RENS and RINS tasks, and tasks of a
// later restart kept back while nodes are open.
#include "minlp/driver/machine_task_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/driver_fixtures.h"

namespace {

using drivertest::ScriptedTask;

class TaskQueue : public drivertest::MachineStateTest {
 protected:
  void SetUp() override {
    MachineStateTest::SetUp();
    queue = std::make_unique<zorvan::MachineTaskManager>(*machine);
  }
  // A registered task; its label goes to destroyed when it is destroyed.
  std::unique_ptr<bnblib::AbstractTask> task(const std::string &label, bool rens = false, bool rins = false,
                                             zorvan::Counter restart = -1, std::vector<double> priority = {}) {
    auto made = std::make_unique<ScriptedTask>(*machine, nullptr);
    made->get_task_info().is_rens = rens;
    made->get_task_info().is_rins = rins;
    made->get_task_info().restart_index = restart;
    made->priority = std::move(priority);
    labels[made.get()] = label;
    made->on_destroy = [this, label] { destroyed.push_back(label); };
    return machine->registered(std::move(made));
  }
  std::string pop() {
    const std::unique_ptr<bnblib::AbstractTask> popped = queue->pop_task();
    return popped ? labels.at(popped.get()) : "none";
  }

  std::map<const bnblib::AbstractTask *, std::string> labels;
  std::vector<std::string> destroyed;  // before the queue, which destroys tasks
  std::unique_ptr<zorvan::MachineTaskManager> queue;
};

TEST_F(TaskQueue, ANewerHeldRensTaskReplacesTheOlder) {
  queue->push_task(task("rens 1", true));
  queue->push_task(task("rens 2", true));
  EXPECT_EQ(destroyed, (std::vector<std::string>{"rens 1"}));
  EXPECT_EQ(queue->get_size(), 1);
  EXPECT_EQ(pop(), "rens 2");
  EXPECT_EQ(queue->get_size(), 0);
}

TEST_F(TaskQueue, HeldTasksWaitForPicksUnlessTheHeapIsEmpty) {
  for (int k = 0; k < 3; ++k) queue->push_task(task("node " + std::to_string(k), false, false, -1, {double(k)}));
  queue->push_task(task("rins 1", false, true));
  queue->push_task(task("rens 1", true));
  EXPECT_EQ(queue->get_size(), 5);
  EXPECT_EQ(pop(), "rens 1");  // the first of each kind is due at once, RENS before RINS
  EXPECT_EQ(pop(), "rins 1");
  queue->push_task(task("rens 2", true));
  EXPECT_EQ(pop(), "node 0");  // released two picks ago: waits while the heap has tasks
  EXPECT_EQ(pop(), "node 1");
  EXPECT_EQ(pop(), "node 2");
  EXPECT_EQ(pop(), "rens 2");  // the heap is empty
  EXPECT_EQ(pop(), "none");
}

TEST_F(TaskQueue, AHeldTaskIsDueAfter512Picks) {
  queue->push_task(task("rens 1", true));
  EXPECT_EQ(pop(), "rens 1");
  queue->push_task(task("rens 2", true));
  for (int k = 0; k < 513; ++k) queue->push_task(task("node", false, false, -1, {1.0}));
  for (int k = 0; k < 512; ++k) ASSERT_EQ(pop(), "node") << k;
  EXPECT_EQ(pop(), "rens 2");  // pick 514 > 1 + 512, with a task still queued
  EXPECT_EQ(pop(), "node");
}

TEST_F(TaskQueue, LaterRestartsWaitWhileNodesAreOpen) {
  cur().restart_index = 0;
  cur().open_nodes = 2;
  queue->push_task(task("restart 1", false, false, 1, {0.0}));
  queue->push_task(task("restart 0", false, false, 0, {1.0}));
  EXPECT_EQ(pop(), "none");  // the top task belongs to restart 1
  EXPECT_EQ(queue->get_size(), 2);
  cur().open_nodes = 0;
  EXPECT_EQ(pop(), "restart 1");
  EXPECT_EQ(pop(), "restart 0");
}

TEST_F(TaskQueue, DestroysQueuedThenHeldRinsThenHeldRens) {
  {
    zorvan::MachineTaskManager local(*machine);
    local.push_task(task("rens", true));
    local.push_task(task("rins", false, true));
    local.push_task(task("queued"));
  }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"queued", "rins", "rens"}));
}

TEST_F(TaskQueue, TasksMadeByATaskTakeItsRestart) {
  auto father = std::make_unique<ScriptedTask>(*machine, nullptr);
  father->get_task_info().restart_index = 1;
  const ScriptedTask child(*father, nullptr);
  EXPECT_EQ(child.get_task_info().restart_index, 1);
  EXPECT_FALSE(child.get_task_info().is_rens);
  EXPECT_EQ(child.parameters.cutting_plane_round, -2);
  EXPECT_EQ(&child.get_machine(), machine.get());
}

}  // namespace
