// Known models through the multi-algorithm mode, on one thread and on four:
// every slot that finishes adds its row, and the kept result is the model's
// optimum with its multipliers (maximisation and least squares included).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

struct ModelCase {
  const char *name;
  std::function<zvtest::KnownModel(ZV_context *)> build;
  int threads;
};

class MultiAlgModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(MultiAlgModels, ReachTheKnownOptimum) {
  const ModelCase &c = GetParam();
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  const zvtest::KnownModel known = c.build(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_MULTI), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NUMTHREADS, c.threads), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MA_TERMINATE, ZV_MA_TERMINATE_ALL), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 2), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  EXPECT_NE(capture.text().find("Multiple algorithms stopping, all solves have completed.\n"), std::string::npos);
  const size_t n = known.x.size();
  std::vector<double> x(n);
  ASSERT_EQ(ZV_get_var_primal_values_all(zc.get(), x.data()), 0);
  for (size_t j = 0; j < n; ++j) EXPECT_NEAR(x[j], known.x[j], 1e-5) << j;
  double f = 0.0;
  ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
  EXPECT_NEAR(f, known.f, 1e-6 * std::max(1.0, std::fabs(known.f)));
  if (known.lambda.empty()) return;
  std::vector<double> lambda(known.lambda.size());
  ASSERT_EQ(ZV_get_con_dual_values_all(zc.get(), lambda.data()), 0);
  for (size_t i = 0; i < lambda.size(); ++i) EXPECT_NEAR(lambda[i], known.lambda[i], 1e-5) << i;
}

// max 2 x0 + 4 x1 - x0^2 - x1^2  s.t.  x0 + x1 <= 2: optimum (0.5, 1.5), 4.5.
zvtest::KnownModel maximisedQp(ZV_context *zc) {
  constexpr int kMaximise = 1;
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_obj_goal(zc, kMaximise), 0);
  EXPECT_EQ(ZV_add_con(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 2.0), 0);
  const std::vector<int> vars{0, 1};
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, vars.data(), std::vector<double>{2.0, 4.0}.data()), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 2, vars.data(), vars.data(), std::vector<double>{-1.0, -1.0}.data()),
            0);
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  return {{0.5, 1.5}, 4.5, {}};
}

// The interior point ends a slot with its scaled iterate and multipliers in
// the clone's arrays, after an evaluation that left them unscaled; the clone
// unscales only what the scaling bits mark. min 300 x0 + 200 x1 + x2 with
// x0 + x1 >= 1, x0, x1 in [0, 10], x2 in [2000, 4000]: the objective factor
// is 1/3 and x2's factor 2000 (scale_vars bnds). Optimum (0, 1, 2000), 2200,
// constraint multiplier -200, bound multipliers (-100, 0, -1). One thread
// and the default ma_terminate keep slot 1, the interior point.
TEST(MultiAlgScaledModel, InteriorSlotHandsBackUnscaledPointAndMultipliers) {
  for (int scaleVars : {ZV_SCALE_VARS_NONE, ZV_SCALE_VARS_BNDS}) {
    SCOPED_TRACE("scale_vars " + std::to_string(scaleVars));
    zvtest::ContextFixture zc;
    zvtest::OutputCapture capture(zc.get());
    const std::vector<double> cost{300, 200, 1}, lo{0, 0, 2000}, up{10, 10, 4000};
    const double cLo = 1.0, cUp = 1e30;
    const std::vector<int> rows{0, 0}, cols{0, 1};
    const std::vector<double> coefs{1, 1};
    ASSERT_EQ(ZV_load_lp(zc.get(), 3, cost.data(), lo.data(), up.data(), 1, &cLo, &cUp, 2, rows.data(), cols.data(),
                         coefs.data()),
              0);
    for (const auto &[param, value] : {std::pair{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_MULTI}, std::pair{ZV_PARAM_NUMTHREADS, 1},
                                       std::pair{ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO},
                                       std::pair{ZV_PARAM_SCALE_VARS, scaleVars}, std::pair{ZV_PARAM_OUTLEV, 2}}) {
      ASSERT_EQ(ZV_set_int_param(zc.get(), param, value), 0) << param;
    }
    ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
    ASSERT_NE(capture.text().find("       1         0 "), std::string::npos) << capture.text();
    std::vector<double> x(3), conDual(1), varDual(3);
    double f = 0.0;
    ASSERT_EQ(ZV_get_var_primal_values_all(zc.get(), x.data()), 0);
    ASSERT_EQ(ZV_get_con_dual_values_all(zc.get(), conDual.data()), 0);
    ASSERT_EQ(ZV_get_var_dual_values_all(zc.get(), varDual.data()), 0);
    ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
    // The interior point stops at a relative optimality error of 1e-6; the
    // faults missed by factors of 3 (multipliers) and 2000 (x2).
    constexpr double kRelTol = 1e-5, kCostScale = 300.0;
    EXPECT_NEAR(f, 2200.0, kRelTol * 2200.0);
    const std::vector<double> xOpt{0, 1, 2000}, varDualOpt{-100, 0, -1};
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(x[j], xOpt[j], 10 * kRelTol * std::max(1.0, xOpt[j])) << j;
      EXPECT_NEAR(varDual[j], varDualOpt[j], kRelTol * kCostScale) << j;
    }
    EXPECT_NEAR(conDual[0], -200.0, kRelTol * kCostScale);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Known, MultiAlgModels,
    ::testing::Values(ModelCase{"Hs035OneThread", zvtest::buildHs035, 1},
                      ModelCase{"Hs035FourThreads", zvtest::buildHs035, 4},
                      ModelCase{"CircleQcqpFourThreads", zvtest::buildCircleQcqp, 4},
                      ModelCase{"MaximisedQpOneThread", maximisedQp, 1},
                      ModelCase{"LeastSquaresOneThread", zvtest::buildSmallLeastSquares, 1},
                      ModelCase{"LeastSquaresFourThreads", zvtest::buildSmallLeastSquares, 4}),
    [](const ::testing::TestParamInfo<ModelCase> &info) { return std::string(info.param.name); });

}  // namespace
