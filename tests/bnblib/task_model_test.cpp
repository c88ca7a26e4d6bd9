// Task registration: identifiers, string ids that follow the task tree and not
// the counter, the base task's answers, predecessor links and the refusals of
// add_task.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "bnblib/harness/table_machine.h"

namespace {

using bnbtest::PlainTask;
using bnbtest::TableMachine;

// A root is named by its id and a child adds its position among its siblings to its father's name.
// A father must be started before it can take children.
TEST(TaskModel, StringIdsFollowTheTree) {
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  PlainTask *first = machine.add_plain(nullptr);
  EXPECT_EQ(first->get_node()->id, 0);
  EXPECT_EQ(first->get_name(), "0");
  machine.start(first, 1);
  EXPECT_EQ(machine.add_plain(first)->get_name(), "0_0");
  PlainTask *second_child = machine.add_plain(first);
  EXPECT_EQ(second_child->get_name(), "0_1");
  machine.start(second_child, 2);
  PlainTask *grandchild = machine.add_plain(second_child);
  EXPECT_EQ(grandchild->get_name(), "0_1_0");
  EXPECT_EQ(grandchild->get_node()->depth, 2);
  // Counts direct children only: the grandchild 0_1_0 does not add to it.
  EXPECT_EQ(first->get_node()->number_of_children, 2);

}

TEST(TaskModel, ChildIdsIgnoreTheCounter) {
  // Roots 0 to 3, then 3_0 and 3_1; roots registered between the children of
  // 3_1 move the counter but not the string ids.
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  PlainTask *root3 = nullptr;
  // The pointer is overwritten in each round, so it ends at the last root, with id 3.
  for (int root = 0; root < 4; ++root) root3 = machine.add_plain(nullptr);
  EXPECT_EQ(root3->get_name(), "3");
  machine.start(root3, 1);
  machine.add_plain(root3);
  PlainTask *task31 = machine.add_plain(root3);
  machine.start(task31, 2);
  PlainTask *fourth = nullptr;
  for (int child = 0; child < 4; ++child) {
    // Each round uses two ids, one for an unrelated root and one for the child. The roots and the
    // first two children took 0 to 5, so the rounds take 6 to 13 and the fourth child has id 13
    // but position 3.
    machine.add_plain(nullptr);
    fourth = machine.add_plain(task31);
  }
  EXPECT_EQ(fourth->get_name(), "3_1_3");
  EXPECT_EQ(fourth->get_node()->position, 3);
  EXPECT_EQ(fourth->get_node()->depth, 2);
  EXPECT_EQ(fourth->get_node()->id, 13);
  // The free function builds the same name from the node alone, without the task.
  EXPECT_EQ(bnblib::get_string_id(*fourth->get_node()), "3_1_3");
}

TEST(TaskModel, BaseAnswers) {
  TableMachine machine(bnbtest::machine_parameters(1, 1));
  // Never registered with the machine, so it has no node yet, and without a node there is no name
  // to give.
  PlainTask task(machine);
  EXPECT_EQ(task.get_machine(), &machine);
  EXPECT_FALSE(task.get_node());
  EXPECT_THROW(task.get_name(), std::logic_error);
  // The base's own slots, not PlainTask's overrides.
  const bnblib::AbstractTask &base = task;
  // The qualified call bypasses virtual dispatch; a plain base.get_priority() would still reach
  // the override.
  EXPECT_TRUE(base.AbstractTask::get_priority().empty());
  EXPECT_EQ(base.get_numeric_attribute(), -1.0);
  const auto data = task.create_dynamic_data();
  ASSERT_TRUE(data);
  // Fresh dynamic data is not tied to a time stamp yet.
  EXPECT_EQ(data->time_stamp_data, nullptr);
  EXPECT_EQ(base.get_extra(*data), "");
  EXPECT_TRUE(base.create_task_info());
}

TEST(TaskModel, PredecessorsAreCountedAndOutliveTheirPredecessor) {
  // Declared before the machine so that it outlives it: the successor is destroyed with the
  // machine at the latest, and its destructor writes to this flag.
  bool successor_destroyed = false;
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  auto successor = std::make_unique<PlainTask>(machine, 1, std::vector<double>{}, &successor_destroyed);
  {
    // Both predecessors die at the end of this block without being registered or run. The
    // successor must survive that, since being linked gives them no ownership of it.
    PlainTask first(machine), second(machine);
    successor->add_predecessor(first);
    successor->add_predecessor(second);
    PlainTask *registered = machine.add(nullptr, std::move(successor));
    EXPECT_EQ(machine.get_not_yet_available_task_data(registered).number_of_pending_predecessors, 2);
  }
  EXPECT_FALSE(successor_destroyed);
}

TEST(TaskModel, AddTaskRefusals) {
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  // Two roots use up the ids 0 and 1, so the refused task is named with id 2 in the message.
  machine.add_plain(nullptr);
  machine.add_plain(nullptr);
  try {
    machine.add_task(nullptr, std::make_unique<PlainTask>(machine, 0));
    FAIL() << "a duration of 0 was accepted";
  } catch (const std::invalid_argument &error) {
    EXPECT_STREQ(error.what(),
                 "A task can only target time stamps greater or equal to its starting time stamp + 1. "
                 "Added task 2 targets its starting time stamp + 0.");
  }
  // The duration is checked before an id is taken, so the next task still gets 2.
  EXPECT_EQ(machine.next_task_id_, 2);  // the identifier is not consumed

  PlainTask *waiting = machine.add_plain(nullptr);  // id 2, registered but not running
  bool destroyed = false;
  try {
    // This refusal comes later than the one for the duration: the task already has id 3 and the
    // name 2_0, as the message shows, so the counter moves on to 4.
    machine.add_task(waiting, std::make_unique<PlainTask>(machine, 1, std::vector<double>{}, &destroyed));
    FAIL() << "a father that is not running was accepted";
  } catch (const std::invalid_argument &error) {
    EXPECT_STREQ(error.what(),
                 "The father of a task must be a currently running task. Task '2_0', id: '3'. Father: '2' id '2'.");
  }
  // The machine took ownership and destroyed the refused task; the three tasks counted below are
  // the accepted roots alone.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(machine.not_yet_available_tasks_.size(), 3u);
  EXPECT_EQ(machine.next_task_id_, 4);

  EXPECT_THROW(machine.add_task(nullptr, nullptr), std::invalid_argument);
  // A father unknown to the machine is refused like one that is registered but not running. It has
  // no node, so no particular message is expected here.
  PlainTask unregistered(machine);
  EXPECT_THROW(machine.add_task(&unregistered, std::make_unique<PlainTask>(machine)), std::invalid_argument);
  EXPECT_THROW(machine.get_running_task_data(&unregistered), std::invalid_argument);
  try {
    machine.get_running_task_data(waiting);
    FAIL();
  } catch (const std::invalid_argument &error) {
    EXPECT_STREQ(error.what(),
                 "'get_running_task_data' called for task with id '2' and string id '2' which is not running.");
  }
}

}  // namespace
