// The multiplier LP at known optima: the multipliers it gives satisfy the
// first-order conditions, the sides of the bound multipliers follow the
// bounds, the engine gets its iteration limit, and an LP that does not end
// optimal leaves the method's multipliers alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "activeset/lp/multiplier_lp.h"
#include "activeset/lp/one_sided_rows.h"
#include "activeset/step_bench.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using steptest::V;
using I = std::vector<int32_t>;

constexpr double kTol = 1e-6;
constexpr double kInf = 1e20;

// The constraint-form multipliers of the block (m constraints, then n bounds).
V constraintMultipliers(ZV_context *zc, const ActiveSetState &as) {
  SplitMultiplierInput in;
  in.n = zc->pre_n;
  in.m = zc->pre_m;
  in.conType = zc->conType;
  in.wsVar = as.wsVar;
  in.y = as.rows.rowMultipliers;
  in.x = as.x;
  in.xLo = zc->pre_xLoBnds;
  in.xUp = zc->pre_xUpBnds;
  in.xBndType = zc->pre_xBoundKind;
  V lambda(static_cast<size_t>(in.m + in.n));
  splitToConMultipliers(zc, as.rows, in, lambda.data(), nullptr, nullptr);
  return lambda;
}

// g - J' y - (bound terms): zero at a first-order point.
V stationarityResidual(const ZV_context *zc, const ActiveSetState &as) {
  const OneSidedRowForm &r = as.rows;
  const double *y = r.rowMultipliers;
  V res(as.gradient, as.gradient + zc->pre_n);
  for (int64_t k = 0; k < r.rowJacNnz; ++k) res[r.rowJacCol[k] - 1] -= r.rowJacValues[k] * y[r.rowJacRow[k] - 1];
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    const double z = y[r.nRows + j];
    res[j] -= as.wsVar[j] == -1 || as.wsVar[j] == -2 ? z : -z;
  }
  return res;
}

void expectNear(const V &got, const V &want, double tol, const char *what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " " << k;
}

TEST(MultiplierLp, FirstOrderMultipliersAtKnownOptima) {
  struct Case {
    const char *name;
    zvtest::KnownModel (*build)(ZV_context *);
    V x;
    V lambda;  // constraints, then bounds
    I sides;
  } cases[] = {
      {"HS071", zvtest::buildHs071, V{1.0, 4.742999643, 3.821149981, 1.379408293},
       V{-0.5522937, 0.1614686, -1.0878712, 0, 0, 0}, I{-1, 1, 1, -1}},
      {"HS035", zvtest::buildHs035, V{4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0}, V{2.0 / 9.0, 0, 0, 0}, I{-1, -1, -1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    c.build(zc.get());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), c.x.data()), 0);
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
      solveMultiplierLp(ctx);
      EXPECT_EQ(I(as.wsVar, as.wsVar + ctx->pre_n), c.sides);
      expectNear(constraintMultipliers(ctx, as), c.lambda, kTol, "lambda");
      expectNear(stationarityResidual(ctx, as), V(c.x.size(), 0.0), kTol, "stationarity");
      // The LP subproblem's model is not the one used.
      EXPECT_EQ(clpcNumberRows(ctx->lp2ClpHandle), ctx->pre_n);
      EXPECT_EQ(clpcNumberColumns(ctx->lpClpHandle), 0);
    });
  }
}

// min -2 x0 + x1^2 / 2 + (x2 - 1)^2 with x0 fixed at 1, x1 free and
// x2 in [0, 2], at (1, 0, 1): the gradient is (-2, 0, 0).
void buildSideModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V{1, -kInf, 0}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V{1, kInf, 2}.data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, V{1, 0, 1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, 1.0), 0);
  const int lin[] = {0, 2};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, lin, V{-2, -2}.data()), 0);
  const int q[] = {1, 2};
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, q, q, V{0.5, 1}.data()), 0);
}

TEST(MultiplierLp, BoundSidesOfFixedFreeAndMidwayVariables) {
  // The fixed variable's multiplier is free and stays negative; the free
  // variable's is 0; midway between its bounds x2 takes the lower side.
  zvtest::ContextFixture zc;
  buildSideModel(zc.get());
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    ASSERT_EQ(ctx->pre_m, 0);
    expectNear(V(as.gradient, as.gradient + 3), V{-2, 0, 0}, 1e-12, "gradient");
    solveMultiplierLp(ctx);
    EXPECT_EQ(I(as.wsVar, as.wsVar + 3), (I{-2, 0, -1}));
    expectNear(V(as.rows.rowMultipliers, as.rows.rowMultipliers + 3), V{-2, 0, 0}, 1e-12, "bound multipliers");
    expectNear(constraintMultipliers(ctx, as), V{2, 0, 0}, 1e-12, "lambda");
  });
}

// 10 variables and 30 rows: x_(i mod 10) + x_(i+1 mod 10) <= 10 + i, with
// min sum (x_j - 1)^2 from 0.
void buildThirtyRows(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 10, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V(10, -kInf).data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V(10, kInf).data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, V(10, 0.0).data()), 0);
  std::vector<int> vars(10);
  for (int j = 0; j < 10; ++j) vars[j] = j;
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 10, vars.data(), V(10, -2.0).data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 10, vars.data(), vars.data(), V(10, 1.0).data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 30, nullptr), 0);
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(ZV_set_con_upbnd(zc, i, 10.0 + i), 0);
    const int pair[] = {i % 10, (i + 1) % 10};
    ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, i, pair, V{1, 1}.data()), 0);
  }
}

TEST(MultiplierLp, IterationLimit) {
  for (const int maxit : {0, 7}) {
    SCOPED_TRACE(maxit);
    zvtest::ContextFixture zc;
    buildThirtyRows(zc.get());
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_SIMPLEX_MAXIT, maxit), 0);
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
      ASSERT_EQ(as.rows.nRows, 30);
      solveMultiplierLp(ctx);
      // max(100, 2 max(10, 30 + 3 x 10)) without simplex_maxit.
      EXPECT_EQ(clpcMaximumIterations(ctx->lp2ClpHandle), maxit > 0 ? maxit : 120);
    });
  }
}

TEST(MultiplierLp, StoppedLpKeepsTheMethodsMultipliers) {
  // One simplex iteration does not solve HS071's LP: the multipliers and
  // the bound working set stay as the method had them.
  zvtest::ContextFixture zc;
  zvtest::buildHs071(zc.get());
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{1.0, 4.742999643, 3.821149981, 1.379408293}.data()), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_SIMPLEX_MAXIT, 1), 0);
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    const V mine{0.25, -0.5, 0.75, 0, 0, 1.5};
    const I sides{0, 0, 0, 1};
    std::copy(mine.begin(), mine.end(), as.rows.rowMultipliers);
    std::copy(sides.begin(), sides.end(), as.wsVar);
    solveMultiplierLp(ctx);
    EXPECT_NE(clpcStatus(ctx->lp2ClpHandle), 0);
    EXPECT_EQ(V(as.rows.rowMultipliers, as.rows.rowMultipliers + 6), mine);
    EXPECT_EQ(I(as.wsVar, as.wsVar + 4), sides);
  });
}

}  // namespace
