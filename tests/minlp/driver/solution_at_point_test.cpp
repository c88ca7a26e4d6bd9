// The solution at a point of the main context: evaluated values, and an
// infeasible solution with a warning when the evaluation fails.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/solution.h"
#include "support/failing_hs071.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

// HS071 through its host routines, made ready for evaluations as a solve
// leaves it.
class PointSolution : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::buildFailingHs071(zc.get(), &host);
    zvtest::finalizeAsSolve(zc.get());
    zc->feasErrorScale = 1.0;
  }
  zvtest::ContextFixture zc;
  zvtest::FailingHs071 host;
  const std::vector<double> point{1.0, 4.743, 3.8211, 1.3794};
};

TEST_F(PointSolution, HoldsTheModelValuesAtThePoint) {
  zc->solveState = 6;
  zc->returnCode = -101;
  const auto s = zorvan::make_solution_at_point(zc.get(), point.data(), "DBG");
  const zvtest::Hs071Values want = zvtest::hs071At(point.data());
  EXPECT_EQ(s->x, point);
  EXPECT_DOUBLE_EQ(s->objective, want.f);
  ASSERT_EQ(s->constraint_values.size(), 2u);
  EXPECT_DOUBLE_EQ(s->constraint_values[0], want.c[0]);
  EXPECT_DOUBLE_EQ(s->constraint_values[1], want.c[1]);
  EXPECT_DOUBLE_EQ(s->absolute_feasibility_error, want.violation);
  EXPECT_TRUE(s->variable_multipliers.empty());
  EXPECT_TRUE(s->constraint_multipliers.empty());
  EXPECT_EQ(s->absolute_optimality_error, 0.0);
  EXPECT_EQ(s->origin, "DBG");
  EXPECT_EQ(s->return_code, 0);
  EXPECT_EQ(zc->solveState, 6);  // the main context's solve state is left alone
  EXPECT_EQ(zc->returnCode, -101);
}

// A host routine that fails, or gives a value that is not a number, makes
// the point infeasible and says which producer it came from.
TEST_F(PointSolution, AFailedEvaluationGivesAnInfeasibleSolution) {
  for (const zvtest::HostFault fault : {zvtest::HostFault::Code, zvtest::HostFault::NanObjective}) {
    SCOPED_TRACE(static_cast<int>(fault));
    zvtest::failFunctionsOnce(&host, host.functionCalls + 1, fault, -7);
    zc->returnCode = 0;
    zc->solveState = 0;
    zvtest::OutputCapture out(zc.get());
    const auto s = zorvan::make_solution_at_point(zc.get(), point.data(), "RENS");
    EXPECT_FALSE(s->feasible);
    EXPECT_TRUE(std::isnan(s->objective));
    EXPECT_TRUE(std::isinf(s->absolute_feasibility_error));
    EXPECT_NE(out.text().find("WARNING: The objective and constraints could not be evaluated at the point of RENS"),
              std::string::npos)
        << out.text();
    EXPECT_EQ(zc->returnCode, 0);
    EXPECT_EQ(zc->solveState, 0);
    s->update_feasible();
    EXPECT_FALSE(s->feasible);
  }
}

}  // namespace
