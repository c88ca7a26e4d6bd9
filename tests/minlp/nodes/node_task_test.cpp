// The node task as the machine sees it: its name, priority, duration and
// NODE event line, and what its constructor keeps of its arguments.
#include "minlp/nodes/node_task.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "minlp/driver/solution.h"
#include "minlp/driver/task_factories.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_task_fixture.h"

namespace {

using minlptest::expect_error;
using nodetest::NodeTaskTest;
using zorvan::NodeTask;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST_F(NodeTaskTest, NamesAndEventLines) {
  const auto root_task = task_on(root_node);
  // The name holds the restart index, the path, the cutting-plane round plus one and the
  // multi-start id. The default round -1 therefore shows as 0.
  EXPECT_EQ(root_task->get_name(), "0_root_0_0");
  NodeTask &started_root = started(root_node, 0);
  // An infinite bound is printed as a bare inf, while the missing solution value is the quoted
  // string. The event line counts both the round and the multi-start id from one: -1 becomes 0,
  // and id 0 becomes 1.
  root_node->bound = kInfinity;  // after an infeasible relaxation
  EXPECT_EQ(started_root.get_extra(record_of(started_root)),
            "{\"RESTART_ID\": 0, \"SOLUTION_VALUE\": \"inf\", \"TYPE\": \"NODE\", \"BOUND\": inf, "
            "\"BRANCHING_DECISION\": \"NONE\", \"DEPTH\": 0, \"CUTTING_PLANE_ROUND\": 0,\"MULTI_START_SOLVE_ID\": 1}");

  const auto node = child(child(root_node, 1, 0.5, 1.0, 1.0), 0, 2.5, 3.0, 20.0);
  node->bound = 1.25;
  // The restart index is set before the task is made, because the constructor copies it from the
  // creator.
  creator->get_task_info().restart_index = 1;
  auto later = task_on(node, 2, nullptr, 3);
  // The path lists the decisions from the root downwards as (variable,lower,upper). Round 2 shows
  // as 3, and the multi-start id 3 is unchanged here but becomes 4 in the event line, which also
  // names only the node's own decision.
  EXPECT_EQ(later->get_name(), "1_(1,1,1)_(0,3,20)_3_3");
  NodeTask &running = started(std::move(later), 1);
  const double x[] = {3.0, 1.0, 0.5};
  record_of(running).solutions.push_back(
      std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, nullptr, 12.5, 0.0, 0.0, 1.0, "LEAF", 0));
  EXPECT_EQ(running.get_extra(record_of(running)),
            "{\"RESTART_ID\": 1, \"SOLUTION_VALUE\": \"12.500000\", \"TYPE\": \"NODE\", \"BOUND\": 1.250000, "
            "\"BRANCHING_DECISION\": \"(0,3,20)\", \"DEPTH\": 2, \"CUTTING_PLANE_ROUND\": 3,"
            "\"MULTI_START_SOLVE_ID\": 4}");
}

TEST_F(NodeTaskTest, Priorities) {
  EXPECT_EQ(task_on(root_node)->get_priority(), (std::vector<double>{0.0, -3.0}));
  const auto node = child(child(root_node, 1, 0.5, 1.0, 1.0), 0, 2.5, 3.0, 20.0);
  node->priority_value = 7.5;
  node->branching_decision->priority_ = 0.25;
  const auto no_decision = child(root_node, 0, 2.5, 3.0, 20.0);
  // Without a decision the last priority entry falls back to 0. This node is a child of the root,
  // so its depth entry is -1 where the other node has -2.
  no_decision->branching_decision.reset();
  no_decision->priority_value = 7.5;
  creator->get_task_info().restart_index = 1;
  struct Case {
    std::int32_t select_rule;
    std::vector<double> expected, without_decision;
  };
  // The entries that vary are the negated depth and the node's priority_value: rule 1 puts the
  // depth first, rules 0, 2 and 3 the priority_value. The first entry follows the restart index,
  // the last is the decision's own priority.
  for (const Case &c : std::vector<Case>{{1, {1.0, 0.0, -2.0, 7.5, 0.25}, {1.0, 0.0, -1.0, 7.5, 0.0}},
                                         {0, {1.0, 0.0, 7.5, -2.0, 0.25}, {1.0, 0.0, 7.5, -1.0, 0.0}},
                                         {2, {1.0, 0.0, 7.5, -2.0, 0.25}, {1.0, 0.0, 7.5, -1.0, 0.0}},
                                         {3, {1.0, 0.0, 7.5, -2.0, 0.25}, {1.0, 0.0, 7.5, -1.0, 0.0}}}) {
    SCOPED_TRACE(c.select_rule);
    // The rule is set before the tasks are made, so it holds both for their construction and for
    // the query.
    zc->options.mip_selectrule = c.select_rule;
    EXPECT_EQ(task_on(node)->get_priority(), c.expected);
    EXPECT_EQ(task_on(no_decision)->get_priority(), c.without_decision);
  }
}

// With four workers: one time stamp while a level has at most 4 nodes, two
// up to 16, three up to 32, else four; from depth 16 always four.
TEST_F(NodeTaskTest, DurationByDepthAgainstTheWorkers) {
  drivertest::StateMachine four(zc.get(), drivertest::parameters(4));
  drivertest::ScriptedTask four_creator(four, nullptr);
  // Indexed by depth, where a level has 2^depth nodes: depth 2 has 4 nodes and gives 1, depth 4
  // has 16 and gives 2, depth 5 has 32 and gives 3, depth 6 has 64 and gives 4. The list runs to
  // depth 17 to pass the limit at 16.
  const std::vector<std::int64_t> expected = {1, 1, 1, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  auto node = root_node;
  for (std::size_t depth = 0; depth < expected.size(); ++depth) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(NodeTask(four_creator, node, -1, nullptr, 0).get_duration(), expected[depth]);
    // Each round hangs one more child below the last node, so the node's depth equals the loop
    // index.
    node = child(node, 0, 0.5, 0.0, 0.0);
  }
  EXPECT_EQ(task_on(child(child(child(root_node, 0, 0.5, 0.0, 0.0), 0, 0.5, 0.0, 0.0), 0, 0.5, 0.0, 0.0))
                ->get_duration(),
            3);  // depth 3 with one worker: 8 nodes are eight times the workers
}

TEST_F(NodeTaskTest, ConstructorKeepsCopiesAndTheNodesListSizes) {
  double point[] = {1.0, 0.0, 2.5};
  creator->get_task_info().restart_index = 1;
  // One cut pass exists before the task is made. The second pass and the bound change come after
  // it, so the recorded sizes must stay at 1 and 0 although the node's lists have grown.
  root_node->add_cut_pass({});
  const auto task = task_on(root_node, 0, point, 0);
  // Overwriting the caller's array shows that the task holds its own copy: the first entry must
  // still be 1.
  point[0] = 9.0;
  root_node->add_cut_pass({});
  root_node->add_bound_changes({{0, 1.0}}, {});
  ASSERT_NE(task->initial_point_, nullptr);
  EXPECT_EQ(std::vector<double>(task->initial_point_.get(), task->initial_point_.get() + 3),
            (std::vector<double>{1.0, 0.0, 2.5}));
  EXPECT_EQ(task->get_task_info().restart_index, 1);
  EXPECT_EQ(task->parameters.cutting_plane_round, 0);
  EXPECT_EQ(task->node_lists.cuts_per_pass, 1u);
  EXPECT_EQ(task->node_lists.lower_bound_changes, 0u);
  EXPECT_EQ(task->get_node_shared(), root_node);
  EXPECT_TRUE(task->is_root());
  // Two levels down, the task still finds the root through the fathers. No start point was passed,
  // so none is kept.
  const auto deep = task_on(child(child(root_node, 0, 0.5, 0.0, 0.0), 1, 0.5, 1.0, 1.0));
  EXPECT_FALSE(deep->is_root());
  EXPECT_EQ(deep->get_root_node(), root_node);
  EXPECT_EQ(deep->initial_point_, nullptr);
  expect_error<std::invalid_argument>([&] { task_on(nullptr); }, "A node task needs a node.");
}

// The node-task slot makes node tasks from its arguments.
TEST_F(NodeTaskTest, SlotMakesNodeTasks) {
  const double point[] = {1.0, 1.0, 0.5};
  std::unique_ptr<zorvan::ZorvanTask> made = zorvan::make_node_task(*creator, root_node, -1, point, 2);
  // The factory returns the base type; the cast gives null for any other kind of task, and the
  // assertion stops the test before the pointer is used.
  auto *task = dynamic_cast<NodeTask *>(made.get());
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->multi_start_solve_id_, 2);
  EXPECT_EQ(task->initial_point_[2], 0.5);
}

}  // namespace
