// Assembly of the model before a solve: constant constraints and the commit.
#include <gtest/gtest.h>

#include <string>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "solve/model_assembly.h"
#include "support/test_support.h"

namespace {

struct ConstantCase {
  double lo, up;
  int expected;
  const char *text;  // expected in the output
};

class ConstantConstraints : public ::testing::TestWithParam<ConstantCase> {};

// c0 has no term and the constant 5; c1 = x0 keeps its type.
TEST_P(ConstantConstraints, ConstantOutsideItsBoundsFailsTheSolve) {
  const ConstantCase &p = GetParam();
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  const int con = 1, var = 0;
  const double one = 1.0;
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 1, &con, &var, &one), 0);
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 0, 5.0), 0);
  const int first = 0;
  ASSERT_EQ(ZV_set_con_lobnds(zc.get(), 1, &first, &p.lo), 0);
  ASSERT_EQ(ZV_set_con_upbnds(zc.get(), 1, &first, &p.up), 0);
  // The automatic tolerances are in force (feastol and feastol_abs left unset).
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(assembleModel(zc.get()), p.expected);
  EXPECT_NE(out.text().find(p.text), std::string::npos) << out.text();
  if (p.expected == 0) {
    EXPECT_EQ(zc->app_cType[0], 1);
    EXPECT_EQ(zc->app_cType[1], 1);
    EXPECT_EQ(zc->app_cConstants[0], 5.0);
  } else {
    EXPECT_EQ(zc->returnCode, -204);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    EXPECT_EQ(zc->app_cType[0], -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ConstantConstraints,
    ::testing::Values(
        ConstantCase{0.0, 4.9, -204,
                     "ERROR: Constraint c[0] is constant and\n"
                     "       violates the constraint upper bound =     4.90000000000000e+00\n"},
        ConstantCase{5.1, 6.0, -204, "violates the constraint lower bound =     5.10000000000000e+00\n"},
        // Within min(feastol, feastol_abs) = 1e-6 of a bound (automatic values).
        ConstantCase{0.0, 5.0 - 5e-7, 0, "WARNING: 1 constraint is constant or undefined and will be ignored.\n"},
        ConstantCase{5.0, 1e30, 0, "WARNING: 1 constraint is constant"}));

TEST(ModelAssembly, NamedConstantsAndThePluralWarning) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 3, nullptr), 0);
  const char *names[] = {"a", "b", "c"};
  ASSERT_EQ(ZV_set_con_names_all(zc.get(), names), 0);
  zc->options.feastol = 1e-6;
  zc->options.feastol_abs = 1e-6;
  {
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(assembleModel(zc.get()), 0);
    EXPECT_NE(out.text().find("WARNING: 3 constraints are constant or undefined and will be ignored.\n"),
              std::string::npos);
  }
  ZV_context *c = zc.get();
  c->app_cType[1] = -1;
  c->app_cUpBnds[1] = -1.0;
  zvtest::OutputCapture out(c);
  EXPECT_EQ(checkConstantConstraints(c), -204);
  EXPECT_NE(out.text().find("ERROR: Constraint b is constant and\n"), std::string::npos) << out.text();
}

// Assembly leaves the pending changes in place until the solve commits them:
// a solve that stops in a later check assembles the same changes again.
TEST(ModelAssembly, PendingChangesStayUntilCommitted) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  const int con = 0, var = 1;
  const double coef = 2.0;
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 1, &con, &var, &coef), 0);
  ASSERT_EQ(assembleModel(zc.get()), 0);
  ModelInstance *m = zc->model;
  EXPECT_EQ(m->nCJacNnzPrev, 0);
  commitModelChanges(zc.get());
  EXPECT_EQ(m->nCJacNnzPrev, 1);
  EXPECT_EQ(zc->app_nnzJ, 1);
}

}  // namespace
