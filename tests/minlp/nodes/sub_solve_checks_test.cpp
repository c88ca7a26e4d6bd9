// The consistency checks after a node's relaxation solve: fractional integer
// values outside the node's bounds, an infeasible node that holds the
// reference solution, and the signs of the reduced costs of a solved LP.
#include "minlp/nodes/sub_solve_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/branching/branching_decision_gub.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/subproblem_factory_fixture.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_task_fixture.h"
#include "support/model_builders.h"

namespace {

using minlptest::expect_error;
using nodetest::NodeTaskTest;

class SubSolveChecks : public NodeTaskTest {
 protected:
  void SetUp() override {
    NodeTaskTest::SetUp();
    drivertest::add_three_variables(sub.get());
  }
  zvtest::ContextFixture sub;  // the solved sub-context
};

TEST_F(SubSolveChecks, FractionalIntegersOutsideTheBounds) {
  const auto task = task_on(root_node);
  const std::string common =
      "check_feasible_solution_bounds; solve_return_code: -100; variable_id: 0; "
      "zorvan_context_orig->app_xLoBnds[variable_id]: -20; zorvan_context_orig->app_xUpBnds[variable_id]: 20; "
      "zorvan_context->app_xLoPresolve[variable_id]: none; zorvan_context->app_xUpPresolve[variable_id]: none; "
      "zorvan_context->app_xLoTight[variable_id]: -1; zorvan_context->app_xUpTight[variable_id]: 7; "
      "zorvan_context->app_x[variable_id] = 2.5";
  const std::string tail =
      "; zorvan_context->app_xFeasTols[variable_id]: none; zorvan_context->bUseCustomFeasTols: 0; "
      "zorvan_context->bIsFeasible: 1.";
  struct Case {
    double x, lower, upper;
    std::string message;  // empty: no error
  };
  for (const Case &c : std::vector<Case>{
           {2.5, 3.0, 5.0, common + " < zorvan_context->app_xLoBnds[variable_id] = 3" + tail},
           {2.5, 0.0, 2.0, common + " > zorvan_context->app_xUpBnds[variable_id] = 2" + tail},
           {3.0, 4.0, 5.0, ""},
           {2.5, 0.0, 5.0, ""}}) {
    SCOPED_TRACE(testing::Message() << c.x << " in [" << c.lower << ", " << c.upper << "]");
    sub->app_x[0] = c.x;
    sub->app_xLoBnds[0] = c.lower;
    sub->app_xUpBnds[0] = c.upper;
    sub->pointIsFeasible = 1;
    sub->app_xLoTight[0] = -1.0;
    sub->app_xUpTight[0] = 7.0;
    if (c.message.empty())
      EXPECT_NO_THROW(zorvan::check_feasible_solution_bounds(*task, sub.get(), -100));
    else
      expect_error<std::logic_error>([&] { zorvan::check_feasible_solution_bounds(*task, sub.get(), -100); },
                                     c.message);
  }
  // A continuous value outside its bounds is not tested.
  sub->app_x[0] = 3.0;
  sub->app_x[2] = 25.5;
  EXPECT_NO_THROW(zorvan::check_feasible_solution_bounds(*task, sub.get(), 0));
}

// The node's region is cut by the variable decisions below the stored
// sub-problem; the reference (4, 1, 0) lies in [0, 10] and [3, 5].
TEST_F(SubSolveChecks, InfeasibleNodeAgainstTheReference) {
  const auto a = child(root_node, 0, 2.5, 0.0, 10.0);
  const auto b = child(a, 0, 4.5, 3.0, 5.0);
  zorvan::NodeTask &task = started(b, 0);
  zorvan::NodeTaskDynamicData &data = record_of(task);
  EXPECT_NO_THROW(zorvan::check_infeasible_against_reference(task, data));  // no reference
  const double x[] = {4.0, 1.0, 0.0};
  machine->reference_solution_ = std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, nullptr, 1.0, 0.0,
                                                                    0.0, 1.0, "DBG", 0);
  const std::string message = "Optimal solution sub-problem is declared infeasible: (0,0,10)_(0,3,5)";
  expect_error<std::logic_error>([&] { zorvan::check_infeasible_against_reference(task, data); }, message);
  for (auto *decision : {static_cast<zorvan::BranchingDecisionVariable *>(a->branching_decision.get()),
                         static_cast<zorvan::BranchingDecisionVariable *>(b->branching_decision.get())}) {
    const double upper = decision->upper_bound_;
    decision->upper_bound_ = 3.5;  // excludes x0 = 4
    EXPECT_NO_THROW(zorvan::check_infeasible_against_reference(task, data));
    decision->upper_bound_ = upper;
  }
  // A GUB side or a group of variable decisions bounds the region as well.
  const auto infeasible_side = [&](std::unique_ptr<zorvan::AbstractBranchingDecision> decision) {
    const auto node = child(b, 0, 0.0, 0.0, 0.0);
    node->branching_decision = std::move(decision);
    zorvan::NodeTask &below = started(node, 1);
    zorvan::check_infeasible_against_reference(below, record_of(below));
  };
  EXPECT_NO_THROW(infeasible_side(std::make_unique<zorvan::BranchingDecisionGub>(std::vector<std::int64_t>{1}, 0.0)));
  EXPECT_NO_THROW(infeasible_side(std::make_unique<zorvan::BranchingDecisionVariables>(
      std::vector<zorvan::BranchingDecisionVariable>{{1, 0.5, 1.0, 1.0, 0.0}, {0, 4.5, 5.0, 5.0, 0.0}}, 0.0)));
  expect_error<std::logic_error>(
      [&] { infeasible_side(std::make_unique<zorvan::BranchingDecisionGub>(std::vector<std::int64_t>{2, 9}, 0.0)); },
      "Optimal solution sub-problem is declared infeasible: (0,0,10)_(0,3,5)_()");
  // A stored sub-problem at a ends the walk: a's decision is part of it.
  static_cast<zorvan::BranchingDecisionVariable *>(a->branching_decision.get())->upper_bound_ = 3.5;
  a->stored_context = factorytest::stored_copy(zc.get());
  expect_error<std::logic_error>([&] { zorvan::check_infeasible_against_reference(task, data); },
                                 "Optimal solution sub-problem is declared infeasible: (0,0,3.5)_(0,3,5)");
}

// min 2 x1 + x2 s.t. x1 + x2 >= 10, x1, x2 in [0, 20], beside x0 fixed at 3
// (removed by presolve): optimum (3, 0, 10), f = 10, x1 at its lower bound
// with the reduced cost 1 (its bound multiplier -1 in the sign the check
// reads). tol = max(1e-6, 1e-6 * 10) = 1e-5.
class ReducedCostCheck : public NodeTaskTest {
 protected:
  void SetUp() override {
    NodeTaskTest::SetUp();
    ZV_context *lp = solved.get();
    zvtest::variables(lp, {3.0, 0.0, 0.0}, {3.0, 20.0, 20.0}, {});
    ASSERT_EQ(ZV_add_cons(lp, 1, nullptr), 0);
    ASSERT_EQ(ZV_set_con_lobnd(lp, 0, 10.0), 0);
    zvtest::linearRow(lp, 0, {1, 2}, {1.0, 1.0});
    ASSERT_EQ(ZV_add_obj_linear_struct(lp, 2, std::vector<int>{1, 2}.data(), std::vector<double>{2.0, 1.0}.data()), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(lp, "scale", 0), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(lp, "lp_algorithm", 2), 0);
    ASSERT_EQ(drivertest::solve_quietly(lp), 0);
    ASSERT_NEAR(lp->pre_f, 10.0, 1e-9);
    ASSERT_EQ(lp->app_xPresolveRemoved[0], 1);
    j = lp->app_xPresolveMap[1];
    ASSERT_EQ(j, 0);
    ASSERT_EQ(lp->pre_x[j], 0.0);
    lp->app_xType[1] = ZVL_VARTYPE_INTEGER;  // the node's types after the relaxation
    lp->app_xType[2] = ZVL_VARTYPE_INTEGER;
  }
  double &multiplier() { return solved->pre_l[solved->pre_m + j]; }

  zvtest::ContextFixture solved;
  std::int32_t j = 0;
};

TEST_F(ReducedCostCheck, SignsAtTheLowerBound) {
  const auto task = task_on(root_node);
  EXPECT_NEAR(multiplier(), -1.0, 1e-9);
  EXPECT_TRUE(zorvan::check_reduced_costs(*task, solved.get()));
  multiplier() = 2e-6;
  EXPECT_TRUE(zorvan::check_reduced_costs(*task, solved.get()));
  multiplier() = 2e-5;
  solved->pre_f = 10.0;
  const std::string message =
      "reduced_costs - variable_id: 1; lb: 0.000000; x: 0.000000; ub: 20.000000; rc: 0.000020; relobj: 10.000000; "
      "tol: 0.000010.";
  for (const std::int32_t fix : {0, 1, 2, 3}) {
    SCOPED_TRACE(fix);
    solved->options.mip_reduced_cost_fix = fix;
    if ((fix & 2) == 0)
      EXPECT_FALSE(zorvan::check_reduced_costs(*task, solved.get()));
    else
      expect_error<std::logic_error>([&] { zorvan::check_reduced_costs(*task, solved.get()); }, message);
  }
  // A node that fixes the variable leaves it out.
  solved->options.mip_reduced_cost_fix = 3;
  solved->app_xUpBnds[1] = 0.0;
  EXPECT_TRUE(zorvan::check_reduced_costs(*task, solved.get()));
}

// At the upper bound the reduced cost may not lie below -tol.
TEST_F(ReducedCostCheck, SignsAtTheUpperBound) {
  const auto task = task_on(root_node);
  solved->pre_x[j] = 20.0;
  multiplier() = -2e-6;
  EXPECT_TRUE(zorvan::check_reduced_costs(*task, solved.get()));
  multiplier() = -2e-5;
  EXPECT_FALSE(zorvan::check_reduced_costs(*task, solved.get()));
  multiplier() = 1.0;
  EXPECT_TRUE(zorvan::check_reduced_costs(*task, solved.get()));
}

}  // namespace
