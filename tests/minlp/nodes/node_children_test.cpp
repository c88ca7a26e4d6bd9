// Child creation: one child node and node task per decision, in order, with
// the father's bound and key, and the father's bound entries for the walk.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "minlp/branching/branching_decision_variable.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_task_fixture.h"

namespace {

using minlptest::expect_error;
using nodetest::NodeTaskTest;
using zorvan::BranchingDecisions;
using zorvan::NodeNLPBB;
using zorvan::NodeTask;

// Each decision gives variable 0 equal lower and upper bounds of 0, 1 or 2. Child j can therefore
// be recognised by the last part of its string id, (0,j,j).
BranchingDecisions three_decisions() {
  BranchingDecisions decisions;
  for (double lower : {0.0, 1.0, 2.0})
    decisions.push_back(std::make_unique<zorvan::BranchingDecisionVariable>(0, 1.5, lower, lower, lower / 10.0));
  return decisions;
}

class Children : public NodeTaskTest {
 protected:
  // The node tasks waiting in the machine (beside its root task), by
  // registration order.
  std::vector<NodeTask *> waiting() {
    // Sorts by the key the machine holds each task under, so that tasks[j] is the child of
    // decision j. The cast leaves out the machine's root task, which is no NodeTask.
    std::map<std::int64_t, NodeTask *> by_id;
    for (auto &entry : machine->not_yet_available_tasks_) {
      if (auto *task = dynamic_cast<NodeTask *>(entry.second->task.get())) by_id[entry.first] = task;
    }
    std::vector<NodeTask *> tasks;
    for (auto &entry : by_id) tasks.push_back(entry.second);
    return tasks;
  }
};

TEST_F(Children, ThreeDecisions) {
  const auto father = child(root_node, 1, 0.5, 0.0, 0.0);
  // Bound and relaxation value differ on purpose: 4.5 must come back as each child's bound and 3.0
  // as its priority, so mixing up the two would show.
  father->bound = 4.5;
  father->relaxation_value = 3.0;
  // Set before the task is started: the index 2 has to pass from the creator through the branching
  // task to the children.
  creator->get_task_info().restart_index = 2;
  NodeTask &task = started(father, 5);
  zorvan::NodeTaskDynamicData &data = record_of(task);
  BranchingDecisions decisions = three_decisions();
  task.create_children(data, decisions);

  ASSERT_EQ(decisions.size(), 3u);
  // create_children takes the decisions out of the list: its three slots stay, but each is null
  // afterwards, so a caller must not read them again.
  for (const auto &decision : decisions) EXPECT_EQ(decision, nullptr);
  EXPECT_EQ(data.created_tasks, 3);
  // The father gets one entry per child, each beginning at his own bound of 4.5.
  EXPECT_EQ(father->children_bounds, (std::vector<double>{4.5, 4.5, 4.5}));
  const std::vector<NodeTask *> tasks = waiting();
  ASSERT_EQ(tasks.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    ASSERT_NE(tasks[j], nullptr);
    const NodeNLPBB &node = *tasks[j]->get_node_shared();
    EXPECT_EQ(node.father, father);
    EXPECT_EQ(node.position, static_cast<std::int64_t>(j));
    // Counts from the other end of the list: positions 0, 1, 2 have reverse positions 2, 1, 0.
    EXPECT_EQ(node.reverse_position, static_cast<std::int64_t>(2 - j));
    EXPECT_EQ(node.depth, 2);
    EXPECT_EQ(node.bound, 4.5);
    EXPECT_EQ(node.priority_value, 3.0);
    EXPECT_EQ(node.get_string_id(), "(1,0,0)_(0," + std::to_string(j) + "," + std::to_string(j) + ")");
    EXPECT_EQ(tasks[j]->parameters.cutting_plane_round, -1);
    EXPECT_EQ(tasks[j]->initial_point_, nullptr);
    EXPECT_EQ(tasks[j]->multi_start_solve_id_, 0);
    EXPECT_EQ(tasks[j]->get_task_info().restart_index, 2);
    // In the engine's tree under the branching task, due at its target.
    const auto engine_node = tasks[j]->bnblib::AbstractTask::get_node();
    EXPECT_EQ(engine_node->father, task.bnblib::AbstractTask::get_node());
    EXPECT_EQ(machine->not_yet_available_tasks_.at(engine_node->id)->earliest_time_stamp, 1);
  }
}

// A maximised objective turns the father's relaxation value into the
// children's key by negation.
TEST_F(Children, KeyIsTheFathersRelaxationValueForTheGoal) {
  // Both goals run on the same machine, so the children of the first round are still waiting in
  // the second. The six tasks checked below are three for goal 0, then three for goal 1.
  for (const int goal : {0, 1}) {
    SCOPED_TRACE(goal);
    zc->objGoal = goal;
    const auto father = child(root_node, 1, 0.5, 0.0, 0.0);
    father->relaxation_value = 12.5;
    NodeTask &task = started(father, goal);
    BranchingDecisions decisions = three_decisions();
    task.create_children(record_of(task), decisions);
    ASSERT_EQ(father->children_bounds.size(), 3u);
  }
  const std::vector<NodeTask *> tasks = waiting();
  ASSERT_EQ(tasks.size(), 6u);
  for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(tasks[j]->get_node_shared()->priority_value, j < 3 ? 12.5 : -12.5);
}

TEST_F(Children, EmptyListAndEmptyDecisions) {
  const auto father = child(root_node, 1, 0.5, 0.0, 0.0);
  NodeTask &task = started(father, 0);
  BranchingDecisions none;
  task.create_children(record_of(task), none);
  BranchingDecisions with_hole = three_decisions();
  with_hole[1].reset();
  expect_error<std::invalid_argument>([&] { task.create_children(record_of(task), with_hole); },
                                      "'create_children': branching decision 1 is empty.");
  // The hole at index 1 is found before decision 0 is moved out. A refused list thus leaves the
  // decisions, the father's entries, the counter and the machine as they were.
  EXPECT_NE(with_hole[0], nullptr);
  EXPECT_TRUE(father->children_bounds.empty());
  EXPECT_EQ(record_of(task).created_tasks, 0);
  EXPECT_TRUE(waiting().empty());
}

}  // namespace
