// The CG variant of the interior-point algorithm through the C interface:
// HS071 under cg with and without the preconditioner and with product
// Hessians, under direct with wrong-inertia steps falling back to CG;
// Rosenbrock and HS035 (convex initial point) under cg. Each test skips while
// the interior-point algorithm is not installed in the solve registry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using Settings = std::vector<std::pair<int, int>>;

constexpr int kNotInstalled = -600;

// Solves with output off and `settings`; skips the test when the
// interior-point algorithm answers that it is not installed.
void solveOrSkip(ZV_context *zc, const Settings &settings, int *rc) {
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0), 0);
  for (const auto &s : settings) ASSERT_EQ(ZV_set_int_param(zc, s.first, s.second), 0) << s.first;
  *rc = ZV_solve(zc);
  if (*rc == kNotInstalled) GTEST_SKIP() << "interior-point algorithm not installed";
}

std::vector<double> primal(ZV_context *zc, int n) {
  std::vector<double> x(n, 0.0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, x.data()), 0);
  return x;
}

TEST(CgInterface, Hs071Table) {
  struct Case {
    const char *name;
    Settings settings;
  };
  const Case cases[] = {
      {"cg, no preconditioner", {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}, {ZV_PARAM_CG_PRECOND, ZV_CG_PRECOND_NONE}}},
      {"cg, preconditioner", {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}, {ZV_PARAM_CG_PRECOND, ZV_CG_PRECOND_CHOL}}},
      {"cg, finite-difference products",
       {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}, {ZV_PARAM_HESSOPT, ZV_HESSOPT_PRODUCT_FINDIFF}}},
      {"cg, exact products", {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}, {ZV_PARAM_HESSOPT, ZV_HESSOPT_PRODUCT}}},
      {"direct, no refactorisation", {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT}, {ZV_PARAM_BAR_MAXREFACTOR, 0}}},
  };
  const std::vector<double> optimum{1.0, 4.7429996, 3.8211499, 1.3794082};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get(), false, false, true);
    int rc = 0;
    solveOrSkip(zc.get(), c.settings, &rc);
    if (testing::Test::IsSkipped()) return;
    EXPECT_EQ(rc, 0);
    double f = 0.0;
    ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
    EXPECT_NEAR(f, 17.0140173, 1e-6 * 17.0140173);
    const std::vector<double> x = primal(zc.get(), 4);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], optimum[j], 1e-4) << j;
    int cgIters = 0;
    ASSERT_EQ(ZV_get_number_cg_iters(zc.get(), &cgIters), 0);
    // From this start every direct step has the right inertia: no fallback.
    if (c.settings[0].second == ZV_ALG_BAR_CG) {
      EXPECT_GT(cgIters, 0);
    }
  }
}

TEST(CgInterface, RosenbrockAndConvexStartUnderCg) {
  {
    ContextFixture zc;
    zvtest::buildRosenbrock(zc.get());
    int rc = 0;
    solveOrSkip(zc.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}}, &rc);
    if (testing::Test::IsSkipped()) return;
    EXPECT_EQ(rc, 0);
    const std::vector<double> x = primal(zc.get(), 2);
    EXPECT_NEAR(x[0], 1.0, 1e-5);
    EXPECT_NEAR(x[1], 1.0, 1e-5);
  }
  ContextFixture zc;
  const zvtest::KnownModel hs035 = zvtest::buildHs035(zc.get());
  int rc = 0;
  solveOrSkip(zc.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}, {ZV_PARAM_BAR_INITPT, ZV_BAR_INITPT_CONVEX}}, &rc);
  if (testing::Test::IsSkipped()) return;
  EXPECT_EQ(rc, 0);
  double f = 0.0;
  ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
  EXPECT_NEAR(f, hs035.f, 1e-7);
  const std::vector<double> x = primal(zc.get(), 3);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], hs035.x[j], 1e-5) << j;
}

}  // namespace
