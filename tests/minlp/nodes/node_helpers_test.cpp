// The small tests of the node road: pseudo-cost samples, fractionality and
// the integrality of a relaxation point.
#include "minlp/nodes/node_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "minlp/nodes/node_task_fixture.h"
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

// Every integer variable of the main context is tested at the sub-context's
// point, also outside the sub-context's bounds; continuous ones never.
TEST_F(IntegerFeasible, EveryIntegerVariable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> x;
    bool integral;
  };
  const auto task = task_on(root_node);
  for (const Case &c : std::vector<Case>{{{2.0000000001, 1.0, 0.5}, true},
                                         {{2.3, 1.0, 0.5}, false},
                                         {{2.5000001, 1.0, 0.5}, false},
                                         {{2.0, 0.5, 0.5}, false},
                                         {{nan, 1.0, 0.5}, false},
                                         {{-3.0, 0.0, 0.25}, true}}) {
    SCOPED_TRACE(testing::Message() << c.x[0] << " " << c.x[1]);
    std::copy(c.x.begin(), c.x.end(), sub->app_x);
    EXPECT_EQ(task->is_integer_feasible(sub.get()), c.integral);
  }
  sub->app_x[0] = 2.25;
  EXPECT_TRUE(zorvan::is_integer_variable(sub.get(), 0));
  EXPECT_FALSE(zorvan::is_integer_variable(sub.get(), 2));
  EXPECT_EQ(zorvan::fractionality(sub.get(), 0), 0.25);
}

}  // namespace
