// The branching step of a node task by rule and search, the bound
// tightening from a sub-solve's presolve, and the bound of an integral
// objective.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/context.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_road.h"
#include "minlp/nodes/node_task_fixture.h"

namespace {

using minlptest::expect_error;
using nodetest::NodeTaskTest;

class NodeBranch : public NodeTaskTest {
 protected:
  void SetUp() override {
    NodeTaskTest::SetUp();
    drivertest::add_three_variables(sub.get());
    sub->app_x[0] = 2.3;  // integer, the more fractional
    sub->app_x[1] = 0.9;  // binary
    sub->app_x[2] = 0.5;  // continuous
  }
  // A running root task of restart, with rule on the sub-context.
  zorvan::NodeTask &started_with(zorvan::Counter restart, int rule) {
    auto task = task_on(root_node);
    task->get_task_info().restart_index = restart;
    sub->options.mip_branchrule = rule;
    return started(std::move(task), 0);
  }
  // The variable of the first decision.
  std::int64_t branch_variable(zorvan::Counter restart, int rule) {
    zorvan::NodeTask &t = started_with(restart, rule);
    const zorvan::BranchingDecisions list = t.branch(record_of(t), sub.get());
    EXPECT_EQ(list.size(), 2u);
    return dynamic_cast<const zorvan::BranchingDecisionVariable &>(*list.at(0)).variable_;
  }
  void expect_branch_error(zorvan::Counter restart, int rule, const std::string &message) {
    zorvan::NodeTask &t = started_with(restart, rule);
    expect_error<std::logic_error>([&] { t.branch(record_of(t), sub.get()); }, message);
  }
  zvtest::ContextFixture sub;
};

TEST_F(NodeBranch, TheFirstSearchOfARestartingRunBranchesMostFractionalWhateverTheRule) {
  sub->options.mip_gub_branch = ZV_MIP_GUB_BRANCH_YES;
  for (const int rule : {ZV_MIP_BRANCH_MOSTFRAC, ZV_MIP_BRANCH_PSEUDOCOST, ZV_MIP_BRANCH_STRONG, ZV_MIP_BRANCH_GUIDED}) {
    SCOPED_TRACE(rule);
    EXPECT_EQ(branch_variable(0, rule), 1);  // the binary first
  }
}

TEST_F(NodeBranch, LaterSearchesBranchByTheRule) {
  sub->options.mip_gub_branch = ZV_MIP_GUB_BRANCH_YES;  // no GUB set: the rule decides
  EXPECT_EQ(branch_variable(1, ZV_MIP_BRANCH_MOSTFRAC), 1);
  // The least fractional first (down child and fixing child: 1 is its upper
  // bound); line search without a guide point branches as less_frac.
  EXPECT_EQ(branch_variable(1, ZV_MIP_BRANCH_LESSFRAC), 1);
  EXPECT_EQ(branch_variable(1, ZV_MIP_BRANCH_LINESEARCH), 1);
  expect_branch_error(1, 99, "Unknown branching rule '99'.");
}

// Without pseudo-costs the binary candidate is evaluated: the node is
// counted by the strong-branching task that waits for the evaluation.
TEST_F(NodeBranch, ReliabilityRulesHandTheNodeToStrongBranchingTasks) {
  for (const int rule : {ZV_MIP_BRANCH_PSEUDOCOST, ZV_MIP_BRANCH_STRONG}) {
    SCOPED_TRACE(rule);
    reset_machine();
    zorvan::NodeTask &t = started_with(1, rule);
    EXPECT_TRUE(t.branch(record_of(t), sub.get()).empty());
    EXPECT_FALSE(record_of(t).counts_as_node);
    std::vector<std::string> names;
    for (const auto &waiting : machine->not_yet_available_tasks_) {
      const std::string name = waiting.second->task->get_name();
      if (name.find("strong") != std::string::npos) names.push_back(name);  // not the machine's root task
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1_root_-1_strong_branching", "1_root_-1_strong_branching_1"}));
  }
}

class PresolveBounds : public NodeBranch {
 protected:
  void SetUp() override {
    NodeBranch::SetUp();
    for (double **a : {&sub->app_xLoTight, &sub->app_xUpTight, &sub->app_xLoPresolve, &sub->app_xUpPresolve})
      if (*a == nullptr) allocDoubles(sub.get(), a, 3);
    for (int j = 0; j < 3; ++j) {
      sub->app_xLoTight[j] = sub->app_xLoPresolve[j] = sub->app_xLoBnds[j];
      sub->app_xUpTight[j] = sub->app_xUpPresolve[j] = sub->app_xUpBnds[j];
    }
  }
};

TEST_F(PresolveBounds, TighterBoundsAreSetAndKeptOnTheNode) {
  sub->app_x[0] = 2.0;
  sub->app_xLoTight[0] = 1.0;   // integer: the tight bound
  sub->app_xUpTight[0] = 1.0;   // below x: the presolve bound ...
  sub->app_xUpPresolve[0] = 1.0;  // ... below x too: the current bound stays
  sub->app_x[2] = -1.0;
  sub->app_xLoTight[2] = 0.0;     // continuous, x below: the presolve bound
  sub->app_xLoPresolve[2] = -3.0;
  sub->app_xUpTight[2] = 4.5;
  zorvan::NodeTask &t = started(root_node, 0);
  zorvan::tighten_bounds_from_presolve(t, sub.get());
  EXPECT_EQ(sub->app_xLoBnds[0], 1.0);
  EXPECT_EQ(sub->app_xUpBnds[0], 20.0);
  EXPECT_EQ(sub->app_xLoBnds[2], -3.0);
  EXPECT_EQ(sub->app_xUpBnds[2], 4.5);
  EXPECT_EQ(root_node->lower_bound_changes, (std::vector<zorvan::BoundChange>{{0, 1.0}, {2, -3.0}}));
  EXPECT_EQ(root_node->upper_bound_changes, (std::vector<zorvan::BoundChange>{{2, 4.5}}));
}

TEST_F(PresolveBounds, ANonIntegralBoundOfAnIntegerVariableIsALogicError) {
  sub->app_x[1] = 3.0;
  sub->app_xLoTight[1] = 2.5;
  zorvan::NodeTask &t = started(root_node, 0);
  expect_error<std::logic_error>([&] { zorvan::tighten_bounds_from_presolve(t, sub.get()); },
                                 "Variable '1' has non integral xLoTight '2.500000'.");
  sub->app_xLoTight[1] = 0.0;
  sub->app_x[1] = -1.0;
  sub->app_xUpTight[1] = 0.25;
  expect_error<std::logic_error>([&] { zorvan::tighten_bounds_from_presolve(t, sub.get()); },
                                 "Variable '1' has non integral xUpTight '0.250000'.");
}

TEST(IntegralNodeBound, SolverNoiseAboveAnIntegerAddsNoUnit) {
  struct Case {
    double v;
    bool minimising;
    double bound;
  };
  for (const Case &c : std::vector<Case>{{9.0 + 1e-10, true, 9.0},
                                         {9.2, true, 10.0},
                                         {-4.0 - 1e-9, true, -4.0},
                                         {100.5, true, 101.0},
                                         {7.0 - 1e-10, false, 7.0},
                                         {7.8, false, 7.0},
                                         {0.0, false, 0.0}}) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(zorvan::integral_node_bound(c.v, c.minimising), c.bound);
  }
}

}  // namespace
