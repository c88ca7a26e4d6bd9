// The augmented Lagrangian method with its subproblem on a cloned context
// (the interior point for al_method auto, a bound-constrained solver for the
// others), solved through the C interface on problems with known optima.
#include <cmath>
#include <string>
#include <vector>

#include "auglag_fixture.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace altest {
namespace {

constexpr double kFeasTarget = 1e-6;

struct Outcome {
  int rc = 0;
  double f = 0.0;
  double relFeas = 0.0;
  std::vector<double> x;
  std::vector<double> lambda;
};

Outcome solveWith(ZV_context *zc, int alMethod, int n, int m) {
  Outcome out;
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_AL_METHOD, alMethod), 0);
  out.rc = ZV_solve(zc);
  out.x.assign(static_cast<size_t>(n), 0.0);
  out.lambda.assign(static_cast<size_t>(m), 0.0);
  ZV_get_obj_value(zc, &out.f);
  ZV_get_var_primal_values_all(zc, out.x.data());
  ZV_get_con_dual_values_all(zc, out.lambda.data());
  ZV_get_rel_feas_error(zc, &out.relFeas);
  return out;
}

// Optimal (0) or a small-progress stop (-10x) at a feasible point.
void expectConverged(const Outcome &out, const std::string &log) {
  EXPECT_TRUE(out.rc == 0 || (out.rc <= -100 && out.rc > -110)) << out.rc << "\n" << log;
  EXPECT_LE(out.relFeas, kFeasTarget);
}

// min x0^2 + x1^2 on x0 + x1 = 1: (0.5, 0.5), f = 0.5, |lambda| = 1.
void expectQuadraticOptimum(int alMethod) {
  SCOPED_TRACE("equality-constrained quadratic");
  zvtest::ContextFixture local;
  zvtest::OutputCapture captured(local.get());
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  buildSeparableModel(local.get(), {{0.0, 0.0}, 1.0, 1.0});
  const Outcome out = solveWith(local.get(), alMethod, 2, 1);
  expectConverged(out, captured.text());
  EXPECT_NEAR(out.x[0], 0.5, 1e-5);
  EXPECT_NEAR(out.x[1], 0.5, 1e-5);
  EXPECT_NEAR(out.f, 0.5, 1e-6);
  EXPECT_NEAR(std::fabs(out.lambda[0]), 1.0, 1e-4);
}

// HS071 through its evaluation callback: 0 or a -10x code at the optimum.
void expectHs071Optimum(int alMethod) {
  SCOPED_TRACE("HS071");
  zvtest::ContextFixture local;
  zvtest::OutputCapture captured(local.get());
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  const zvtest::KnownModel known = zvtest::buildHs071(local.get());
  const Outcome out = solveWith(local.get(), alMethod, 4, 2);
  expectConverged(out, captured.text());
  EXPECT_NEAR(out.f, known.f, 1e-5 * known.f);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(out.x[j], known.x[j], 1e-5 * std::fmax(1.0, known.x[j])) << j;
}

// al_method auto: mode 4 on an interior-point clone.
TEST(AugLagrClone, InteriorPointClones) {
  expectQuadraticOptimum(ZV_AL_METHOD_AUTO);
  expectHs071Optimum(ZV_AL_METHOD_AUTO);
}

// Mode 1 on an L-BFGS-B clone (al_method bc_lbfgsb): the outer loop must
// recognise the optimum and stop there, not run into the iteration limit.
TEST(AugLagrClone, LbfgsbClones) { expectHs071Optimum(ZV_AL_METHOD_BC_LBFGSB); }

// Mode 1 on an active-set clone (al_method bc_trnewton; L-BFGS Hessian on
// the clone, as the parent has exact second derivatives).
TEST(AugLagrClone, ActiveSetClones) {
  expectQuadraticOptimum(ZV_AL_METHOD_BC_TRNEWTON);
  expectHs071Optimum(ZV_AL_METHOD_BC_TRNEWTON);
}

}  // namespace
}  // namespace altest
