// Reduced costs of a solved LP in the sign and units of the minimised,
// unscaled problem, whatever the goal and the scaling.
#include "minlp/driver/reduced_cost.h"

#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "minlp/driver/driver_fixtures.h"
#include "eval/max_sign.h"
#include "solve/problem_scaling.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

// min 1e4 x0 + 3e4 x1 s.t. x0 + x1 >= 4, x in [0, 10] (or the maximisation
// of the negated objective): optimum (4, 0), bound multipliers of the
// minimisation (0, -2e4) (grad f + lambda grad c + bound multipliers = 0).
void build_lp(ZV_context *zc, int goal) {
  zvtest::variables(zc, {0.0, 0.0}, {10.0, 10.0}, {});
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 4.0), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {1.0, 1.0});
  const double sign = goal == 1 ? -1.0 : 1.0;
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(),
                                     std::vector<double>{sign * 1e4, sign * 3e4}.data()),
            0);
  ASSERT_EQ(ZV_set_obj_goal(zc, goal), 0);
}

TEST(ReducedCost, KnownValuesMinimisedAndMaximisedWithAndWithoutScaling) {
  for (const int goal : {0, 1}) {
    for (const int scale : {0, 1}) {
      for (const int lp_algorithm : {0, 2}) {  // barrier, dual simplex
        SCOPED_TRACE(testing::Message() << "goal " << goal << " scale " << scale << " lp " << lp_algorithm);
        zvtest::ContextFixture zc;
        build_lp(zc.get(), goal);
        ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "scale", scale), 0);
        ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "lp_algorithm", lp_algorithm), 0);
        ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
        ASSERT_EQ(zc->pre_n, 2);
        EXPECT_NEAR(zorvan::get_reduced_cost(zc.get(), 0), 0.0, 1e-3);
        EXPECT_NEAR(zorvan::get_reduced_cost(zc.get(), 1), -2e4, 1e-3);
      }
    }
  }
}

// Multipliers still scaled (s_0 d_j times the unscaled value) or already
// negated for the minimisation are read back as the same value.
TEST(ReducedCost, MultipliersStillTransformed) {
  zvtest::ContextFixture zc;
  build_lp(zc.get(), 1);
  ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
  zc->options.scale = 1;
  double factors[] = {1.0, 0.25};  // the objective factor after the constraint's
  double variable_factors[] = {2.0, 8.0};
  double *const solve_factors = zc->scaleFactors;
  double *const solve_variable_factors = zc->pre_varScaleFactors;
  zc->scaleFactors = factors;
  zc->pre_varScaleFactors = variable_factors;
  zc->pre_l[zc->pre_m + 1] = -2e4 * 0.25 * 8.0;  // scaled and negated
  zc->transformState = TRANSFORM_MULTIPLIERS | SIGN_MULTIPLIERS;
  EXPECT_DOUBLE_EQ(zorvan::get_reduced_cost(zc.get(), 1), -2e4);
  zc->scaleFactors = solve_factors;
  zc->pre_varScaleFactors = solve_variable_factors;
}

}  // namespace
