// The augmented Lagrangian method run through ZV_solve on small problems
// with known optima, and its refusals.
#include <cmath>
#include <cstdio>

#include "auglag_fixture.h"
#include "zorvan.h"

namespace altest {
namespace {

struct KnownOptimum {
  const char *name;
  SeparableModel model;
  std::vector<double> x;
  double f;
  double multiplierMagnitude;
};

TEST_F(AugLagrSolve, ProjectedGradientModeReachesKnownOptima) {
  const std::vector<KnownOptimum> cases = {
      {"equality", {{0.0, 0.0}, 1.0, 1.0}, {0.5, 0.5}, 0.5, 1.0},
      {"upper", {{2.0, 1.0}, -1e30, 2.0}, {1.5, 0.5}, 0.5, 1.0},
      {"ranged, at its lower bound", {{-1.0, 0.0}, 1.0, 2.0}, {0.0, 1.0}, 2.0, 2.0},
      // A ranged row whose optimum lies inside the range, and a free row:
      // neither may act as an equality at its lower bound.
      {"ranged, inactive", {{1.0, 1.0}, 1.0, 3.0}, {1.0, 1.0}, 0.0, 0.0},
      {"free row", {{1.0, 1.0}, -1e30, 1e30}, {1.0, 1.0}, 0.0, 0.0},
  };
  ProjectedGradientMode mode;
  for (const KnownOptimum &c : cases) {
    zvtest::ContextFixture local;
    zvtest::OutputCapture captured(local.get());
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
    buildSeparableModel(local.get(), c.model);
    EXPECT_EQ(ZV_solve(local.get()), 0) << c.name << "\n" << captured.text();
    std::vector<double> x(2);
    ASSERT_EQ(ZV_get_var_primal_values_all(local.get(), x.data()), 0);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-5) << c.name << " x" << j;
    double f = 0, lambda = 0;
    ASSERT_EQ(ZV_get_obj_value(local.get(), &f), 0);
    EXPECT_NEAR(f, c.f, 1e-5) << c.name;
    ASSERT_EQ(ZV_get_con_dual_value(local.get(), 0, &lambda), 0);
    EXPECT_NEAR(std::fabs(lambda), c.multiplierMagnitude, 1e-4) << c.name;
  }
}

}  // namespace
}  // namespace altest
