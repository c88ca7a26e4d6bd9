// The node task's LP relaxation and reduced-cost strengthening read the
// integrality of the machine's main context and write the task's node.
#include <gtest/gtest.h>

#include "minlp/nodes/node_task.h"
#include "node_task_fixture.h"
#include "prepared_presolve.h"

namespace {

using NodeTaskLpMembers = nodetest::NodeTaskTest;

// A relaxation of the main context's integer, binary and continuous
// variables (continuous in the sub-problem) with x0 at its lower bound 0
// with reduced cost -2.
TEST_F(NodeTaskLpMembers, MarksAndBoundsFollowTheMainContextAndReachTheNode) {
  minlptest::PreparedPresolve sub(3);
  sub.x = {0.0, 1.0, 0.5};
  sub.lower = {0.0, 0.0, 0.0};
  sub.upper = {10.0, 1.0, 1.0};
  sub.l = {-2.0, 0.0, 0.0};
  ZV_context *solved = sub.install();
  const std::unique_ptr<zorvan::NodeTask> task = task_on(root_node);
  const zorvan::NodeLpRelaxation r = task->make_lp_relaxation(solved);
  ASSERT_EQ(r.solver_->getNumCols(), 3);
  EXPECT_TRUE(r.solver_->isInteger(0));
  EXPECT_TRUE(r.solver_->isInteger(1));
  EXPECT_FALSE(r.solver_->isInteger(2));
  task->strengthen_bounds_by_reduced_costs(solved, 5.0);
  EXPECT_EQ(root_node->rc_upper_bounds, (std::vector<zorvan::BoundChange>{{0, 2.0}}));
  EXPECT_TRUE(root_node->rc_lower_bounds.empty());
}

}  // namespace
