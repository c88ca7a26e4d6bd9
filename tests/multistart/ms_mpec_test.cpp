// A multistart of one solve on a model with a complementarity pair gives
// what the plain solve gives: min (x - 1)^2 + (y - 0.5 x)^2, x, y >= 0,
// x complementary to y, from (0.5, 0.5): f = 0.2 at (0.8, 0).
#include <gtest/gtest.h>

#include <vector>

#include "multistart/ms_run_fixture.h"
#include "support/test_support.h"

namespace {

// Solves one small complementarity model twice, plainly and then as a multistart of one solve, and
// holds both to the same numbers. build_mpec registers the objective and gradient routines, which
// the solver calls back during ZV_solve; the test then reads the code, objective and point.
int mpec_fc(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const double x = request->x[0], y = request->x[1];
  *result->obj = (x - 1.0) * (x - 1.0) + (y - 0.5 * x) * (y - 0.5 * x);
  return 0;
}
int mpec_ga(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const double x = request->x[0], y = request->x[1];
  // The factor 2 cancels against the inner derivative -0.5. At (0.8, 0) this gives -0.4 + 0.4 = 0,
  // while the y component is -0.8: y would grow, but x > 0 holds it at zero.
  result->objGrad[0] = 2.0 * (x - 1.0) - (y - 0.5 * x);
  result->objGrad[1] = 2.0 * (y - 0.5 * x);
  return 0;
}

void build_mpec(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  const double zero[] = {0.0, 0.0}, start[] = {0.5, 0.5};
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, zero), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, start), 0);
  // The pair is given by variable indices, so both variables must exist already.
  const int type = ZV_CCTYPE_VAR, first = 0, second = 1;
  ASSERT_EQ(ZV_add_compcons(zc, 1, &type, &first, &second, nullptr), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, mpec_fc, &cb), 0);
  const int variables[] = {0, 1};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 2, variables, 0, nullptr, nullptr, mpec_ga), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_HESSOPT, ZV_HESSOPT_BFGS), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MAXIT, 1000), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_CONVEX, 0), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "bar_penaltycons", 0), 0);
}

TEST(MultistartMpec, OneSolveGivesThePlainSolution) {
  for (const bool multistart : {false, true}) {
    SCOPED_TRACE(multistart);
    zvtest::ContextFixture zc;
    build_mpec(zc.get());
    if (multistart) mstest::set_multistart(zc.get(), 1, ZV_MSTERMINATE_FEASIBLE, 1);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_solve(zc.get()), 0);
    EXPECT_NEAR(mstest::objective(zc.get()), 0.2, 1e-7);
    const std::vector<double> x = mstest::primal_values(zc.get());
    EXPECT_NEAR(x[0], 0.8, 1e-6);
    EXPECT_NEAR(x[1], 0.0, 1e-6);
    // One row against none proves that the second round really went through the multistart.
    EXPECT_EQ(mstest::report_rows(out.text()).size(), multistart ? 1u : 0u);
  }
}

}  // namespace
