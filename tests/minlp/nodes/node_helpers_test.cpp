// The small tests of the node road: pseudo-cost samples, fractionality and
// the integrality of a relaxation point.
#include "minlp/nodes/node_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "minlp/branching/variable_branching.h"
#include "minlp/nodes/node_task_fixture.h"
#include "solve/feasibility.h"
#include "minlp/nodes/variable_pseudo_cost_information.h"

namespace {

using zorvan::VariablePseudoCostInformation;

// A branch from x = 2.4 whose objective rose from 10 to 11: down slope
// 1 / (2 - 2.4) = -2.5, up slope 1 / (3 - 2.4). An integral x has no slope.
TEST(PseudoCostSample, SlopesOfTheBranches) {
  struct Case {
    int direction;
    double x;
    VariablePseudoCostInformation expected;
  };
  for (const Case &c : std::vector<Case>{{0, 2.4, {1, 0, -2.5, 0.0}},
                                         {1, 2.4, {0, 1, 0.0, 1.0 / (3.0 - 2.4)}},
                                         {2, 2.4, {0, 0, 0.0, 0.0}},
                                         {-1, 2.4, {0, 0, 0.0, 0.0}},
                                         {0, 3.0, {0, 0, 0.0, 0.0}},
                                         {1, -2.0, {0, 0, 0.0, 0.0}}}) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.x);
    VariablePseudoCostInformation record;
    zorvan::add_pseudo_cost_sample(record, c.direction, 10.0, 11.0, c.x);
    EXPECT_EQ(record.down_count, c.expected.down_count);
    EXPECT_EQ(record.up_count, c.expected.up_count);
    EXPECT_DOUBLE_EQ(record.down_sum, c.expected.down_sum);
    EXPECT_DOUBLE_EQ(record.up_sum, c.expected.up_sum);
  }
}

class IntegerFeasible : public nodetest::NodeTaskTest {
 protected:
  void SetUp() override {
    NodeTaskTest::SetUp();
    drivertest::add_three_variables(sub.get());
    sub->options.mip_integer_tol = 1e-8;
    sub->app_xUpBnds[0] = 2.5;
  }
  zvtest::ContextFixture sub;  // the solved sub-context: x0 integer in [-20, 2.5]
};

// Every integer variable of the main context whose value lies within the
// sub-context's bounds is tested; a value outside them (a failed solve keeps
// its start point) or NaN is not, and continuous ones never. A point is
// integral exactly when it offers no branching candidate.
TEST_F(IntegerFeasible, IntegerVariablesWithinTheirBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> x;
    bool integral;
  };
  const auto task = task_on(root_node);
  for (const Case &c : std::vector<Case>{{{2.0000000001, 1.0, 0.5}, true},
                                         {{2.3, 1.0, 0.5}, false},
                                         {{2.5000001, 1.0, 0.5}, true},
                                         {{-20.5, 1.0, 0.5}, true},
                                         {{2.0, 0.5, 0.5}, false},
                                         {{nan, 1.0, 0.5}, true},
                                         {{nan, 0.5, 0.5}, false},
                                         {{-3.0, 0.0, 0.25}, true}}) {
    SCOPED_TRACE(testing::Message() << c.x[0] << " " << c.x[1]);
    std::copy(c.x.begin(), c.x.end(), sub->app_x);
    EXPECT_EQ(task->is_integer_feasible(sub.get()), c.integral);
    const bool candidate = zorvan::is_branching_candidate(sub.get(), 0) || zorvan::is_branching_candidate(sub.get(), 1);
    EXPECT_EQ(candidate, !c.integral);
  }
  sub->app_x[0] = 2.25;
  EXPECT_TRUE(zorvan::is_integer_variable(sub.get(), 0));
  EXPECT_FALSE(zorvan::is_integer_variable(sub.get(), 2));
  EXPECT_EQ(zorvan::fractionality(sub.get(), 0), 0.25);
}

// A value that left its bound by no more than the feasibility tolerance is
// put on the bound (so a leaf's solution is integral); one further out, and
// continuous variables, are left alone.
TEST_F(IntegerFeasible, SolverToleranceOutsideABoundIsMovedOntoIt) {
  sub->app_xLoBnds[1] = 0.0;
  sub->app_xUpBnds[1] = 1.0;
  const double tolerance = varFeasTol(sub.get(), 0);
  ASSERT_GT(tolerance, 1e-8);
  struct Case {
    std::vector<double> x, expected;
  };
  for (const Case &c : std::vector<Case>{
           {{2.5 + 0.5 * tolerance, 1.0 + 0.5 * tolerance, 20.1}, {2.5, 1.0, 20.1}},
           {{2.5 + 2.0 * tolerance, -0.5 * tolerance, -20.1}, {2.5 + 2.0 * tolerance, 0.0, -20.1}},
           {{-20.0 - 0.5 * tolerance, 0.5, 0.0}, {-20.0, 0.5, 0.0}}}) {
    SCOPED_TRACE(testing::Message() << c.x[0] << " " << c.x[1]);
    std::copy(c.x.begin(), c.x.end(), sub->app_x);
    zorvan::snap_integers_to_bounds(zc.get(), sub.get());
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(sub->app_x[j], c.expected[j]) << j;
  }
  sub->app_x[0] = 1.0;
  EXPECT_FALSE(zorvan::point_has_nan(sub.get(), 0.0));
  EXPECT_TRUE(zorvan::point_has_nan(sub.get(), std::numeric_limits<double>::quiet_NaN()));
  sub->app_x[2] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(zorvan::point_has_nan(sub.get(), 0.0));
}

}  // namespace
