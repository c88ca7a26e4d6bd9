// The scaling bracket: iterates and multipliers travel application ->
// presolved (scaled, sign-adjusted) -> application.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "eval/eval_protocol.h"
#include "eval/max_sign.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/problem_scaling.h"
#include "support/value_checks.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int>;

// Host scalings: constraint factor 0.5, objective factor 0.25, and with
// variable scaling factors (2, 0.5) about the centres (1, -1).
void setHostScalings(ZV_context *zc, bool variables) {
  zc->options.scale = ZV_SCALE_USER_INTERNAL;
  zc->conScalingsSet = 1;
  zvtest::ownValues(zc, &zc->app_cScaleFactors, V(zc->app_m, 0.5));
  zc->objScalingSet = 1;
  zc->objScaleFactor = 0.25;
  if (!variables) return;
  zc->varScalingsSet = 1;
  zvtest::ownValues(zc, &zc->app_xScaleFactors, {2.0, 0.5});
  zvtest::ownValues(zc, &zc->app_xScaleCenters, {1.0, -1.0});
}

// The bracket around one algorithm run on a known optimum:
//   min (or max of the negation)  w (x0^2 + x1^2 - 2 x0 - 4 x1)
//   s.t. one ranged constraint equivalent to x0 + x1 <= 2, x1 <= 1.2,
// solved at x = (0.8, 1.2). The multipliers are computed from the
// stationarity of the scaled problem the algorithm sees and must map back
// to those of the host's problem: grad F + J' lambda + nu = 0.
TEST(ScalingBracket, MultipliersOfTheScaledProblemMapBackToTheHostProblem) {
  struct Case {
    const char *name;
    bool upperSide;  // the constraint is -10 <= x0 + x1 <= 2, else -2 <= -x0 - x1 <= 10
    double weight;
    bool maximise;
    bool variableScaling;
    double lambda, nu1;  // expected host multipliers
  };
  const std::vector<Case> cases{
      {"upper side, min", true, 10.0, false, true, 4.0, 12.0},
      {"lower side, min", false, 17.5, false, true, -7.0, 21.0},
      {"upper side, max", true, 10.0, true, true, -4.0, -12.0},
      {"lower side, max", false, 17.5, true, true, 7.0, -21.0},
      {"lower side, min, constraint and objective factors only", false, 17.5, false, false, -7.0, 21.0},
  };
  const V xStar{0.8, 1.2};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    ZV_context *z = zc.get();
    z->options.presolve = 0;
    const double a = c.upperSide ? 1.0 : -1.0;
    const double sw = (c.maximise ? -1.0 : 1.0) * c.weight;  // F = sw q
    ASSERT_EQ(ZV_add_vars(z, 2, nullptr), 0);
    ASSERT_EQ(ZV_set_var_upbnd(z, 1, 1.2), 0);
    ASSERT_EQ(ZV_add_con(z, nullptr), 0);
    ASSERT_EQ(ZV_set_con_lobnd(z, 0, c.upperSide ? -10.0 : -2.0), 0);
    ASSERT_EQ(ZV_set_con_upbnd(z, 0, c.upperSide ? 2.0 : 10.0), 0);
    ASSERT_EQ(ZV_add_con_linear_struct_one(z, 2, 0, I{0, 1}.data(), V{a, a}.data()), 0);
    ASSERT_EQ(ZV_add_obj_quadratic_struct(z, 2, I{0, 1}.data(), I{0, 1}.data(), V{sw, sw}.data()), 0);
    ASSERT_EQ(ZV_add_obj_linear_struct(z, 2, I{0, 1}.data(), V{-2.0 * sw, -4.0 * sw}.data()), 0);
    ASSERT_EQ(ZV_set_obj_goal(z, c.maximise ? 1 : 0), 0);
    setHostScalings(z, c.variableScaling);
    prepareModel(z);
    setValues(z->app_x, xStar);
    ASSERT_EQ(presolveAnalyze(z), 1);
    ASSERT_EQ(z->pre_m, 2);

    // The host's derivatives at x*, mapped and brought into the algorithm's form.
    setValues(z->app_objGrad, {sw * (2.0 * xStar[0] - 2.0), sw * (2.0 * xStar[1] - 4.0)});
    setValues(z->app_jac, {a, a});
    mapGAToPresolved(z, getEvalArrays(z));
    setupScaling(z, getAlgEvalArrays(z));

    // Stationarity of the scaled problem with the binding side's row and
    // the upper bound of x1 active: g + J_r' lambda_r + nu = 0, nu_0 = 0.
    const int32_t r = c.upperSide ? z->pre_cCompanionRow[0] : 0;
    V jr(2, 0.0);
    for (int64_t k = 0; k < z->pre_nnzJ; ++k) {
      if (z->pre_jacIndexCons[k] == r) jr[z->pre_jacIndexVars[k]] = z->pre_jac[k];
    }
    const double lambdaR = -z->pre_objGrad[0] / jr[0];
    const double nu1 = -(z->pre_objGrad[1] + jr[1] * lambdaR);
    // The algorithm minimises: the binding side and bound have their signs.
    EXPECT_EQ(lambdaR > 0.0, c.upperSide);
    EXPECT_GT(nu1, 0.0);
    setValues(z->pre_l, {0.0, 0.0, 0.0, nu1});
    z->pre_l[r] = lambdaR;

    unscaleSolution(z, nullptr);
    zvtest::expectValuesNear(asVector(z->app_x, 2), xStar, 1e-15);
    zvtest::expectValuesNear(asVector(z->app_l, 3), {c.lambda, 0.0, c.nu1}, 1e-14);
  }
}

TEST(ScalingBracket, RoundTripIsTheIdentityUpToRounding) {
  zvtest::ContextFixture zc;
  ZV_context *z = zc.get();
  z->options.presolve = 0;
  buildFreeAndRangedModel(z);
  ASSERT_EQ(ZV_set_obj_goal(z, 1), 0);
  z->options.scale = ZV_SCALE_USER_INTERNAL;
  z->varScalingsSet = 1;
  zvtest::ownValues(z, &z->app_xScaleFactors, {3.0, 0.25, 7.0});
  zvtest::ownValues(z, &z->app_xScaleCenters, {-2.0, 0.5, 1e3});
  prepareModel(z);
  const V x{1.25, -3.5, 1234.5}, lambda{0.0, -0.7, 2.5, 0.3, -1.1, 4.0};
  setValues(z->app_x, x);
  setValues(z->app_l, lambda);
  ASSERT_EQ(presolveAnalyze(z), 1);
  // Large Jacobian entries and gradient make internal factors below 1.
  setValues(z->app_jac, {1.0, 1.0, 400.0, 800.0, 3e3, 1.0});
  setValues(z->app_objGrad, {5e3, 1.0, 1.0});
  mapGAToPresolved(z, getEvalArrays(z));
  setupScaling(z, getAlgEvalArrays(z));
  EXPECT_LT(z->scaleFactors[0], 1.0);
  EXPECT_LT(z->scaleFactors[z->pre_m], 1.0);
  EXPECT_NE(asVector(z->pre_x, 3), x);
  unscaleSolution(z, nullptr);
  zvtest::expectValuesNear(asVector(z->app_x, 3), x, 1e-15);
  zvtest::expectValuesNear(asVector(z->app_l, 6), lambda, 1e-15);
  EXPECT_EQ(z->transformState & (TRANSFORM_POINT | TRANSFORM_MULTIPLIERS | SIGN_MULTIPLIERS), 0);
}

// A Hessian-vector product under variable scaling: the host multiplies its
// H by the direction in its own variables, and the scaled product must be
// the scaled Hessian s_0 D H D times the scaled direction.
TEST(ScalingBracket, HessianVectorProductMatchesTheScaledHessian) {
  zvtest::ContextFixture zc;
  ZV_context *z = zc.get();
  z->options.presolve = 0;
  z->resolvedHessopt = ZV_HESSOPT_PRODUCT;
  ASSERT_EQ(ZV_add_vars(z, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_con(z, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(z, 0, 2.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(z, 2, 0, I{0, 1}.data(), V{1.0, 1.0}.data()), 0);
  setHostScalings(z, true);
  prepareModel(z);
  ASSERT_EQ(presolveAnalyze(z), 1);
  setupScaling(z, getAlgEvalArrays(z));

  const V h{20.0, 6.0}, vs{1.0, 3.0};  // H = diag(h), scaled direction
  z->solveState = EVALHV;
  setValues(z->pre_hvVector, vs);
  unscaleSolution(z, nullptr);
  for (int j = 0; j < 2; ++j) z->app_hessVec[j] *= h[j];  // the host's product
  mapHToPresolved(z, getEvalArrays(z));
  scaleHessianEval(z, getAlgEvalArrays(z));

  V hs = h;
  const std::vector<int32_t> diag{0, 1};
  scaleHessianValues(z, nullptr, z->pre_varScaleFactors, z->pre_m, z->scaleFactors, 2, hs.data(), diag.data(),
                     diag.data());
  zvtest::expectValuesNear(asVector(z->pre_hvVector, 2), {hs[0] * vs[0], hs[1] * vs[1]}, 1e-15);
}

TEST(ScalingBracket, WithoutScalingOnlyTheMaximisationSignChanges) {
  for (const bool maximise : {false, true}) {
    SCOPED_TRACE(maximise);
    zvtest::ContextFixture zc;
    ZV_context *z = zc.get();
    z->options.presolve = 0;
    z->options.scale = ZV_SCALE_NEVER;
    buildFreeAndRangedModel(z);
    ASSERT_EQ(ZV_set_obj_goal(z, maximise ? 1 : 0), 0);
    prepareModel(z);
    setValues(z->app_x, {1.0, 2.0, 3.0});
    setValues(z->app_l, {0.0, 0.5, 0.7, 0.1, 0.2, 0.3});
    ASSERT_EQ(presolveAnalyze(z), 1);
    z->pre_f = 5.0;
    setValues(z->pre_objGrad, {1.0, 2.0, 3.0});
    setupScaling(z, getAlgEvalArrays(z));
    const double sign = maximise ? -1.0 : 1.0;
    EXPECT_EQ(z->pre_f, 5.0 * sign);
    EXPECT_EQ(asVector(z->pre_objGrad, 3), (V{sign, 2.0 * sign, 3.0 * sign}));
    EXPECT_EQ(asVector(z->pre_l, 6), (V{0.5 * sign, 0.7 * sign, 0.0, 0.1 * sign, 0.2 * sign, 0.3 * sign}));
    EXPECT_EQ(asVector(z->pre_x, 3), (V{1.0, 2.0, 3.0}));
    // An objective the dispatcher already negated keeps its sign.
    setupScaling(z, getAlgEvalArrays(z));
    EXPECT_EQ(z->pre_f, 5.0 * sign);
  }
}

TEST(ScalingBracket, ConvertsSingleValuesBetweenTheSpaces) {
  zvtest::ContextFixture zc;
  ZV_context *z = zc.get();
  z->pre_m = 1;
  z->pre_n = 1;
  z->objGoal = 1;
  zvtest::ownValues(z, &z->scaleFactors, {0.5, 0.25});
  zvtest::ownValues(z, &z->pre_varScaleFactors, {4.0});
  zvtest::ownValues(z, &z->pre_varScaleShifts, {-1.0});
  EXPECT_EQ(unscaleObjective(z, 2.0), -8.0);
  EXPECT_EQ(scaleObjective(z, -8.0), 2.0);
  EXPECT_EQ(unscaleVariable(z, 0, 3.0), 3.0);  // bounds not scaled yet
  z->transformState = TRANSFORM_VAR_BOUNDS;
  EXPECT_EQ(unscaleVariable(z, 0, 3.0), 11.0);
}

TEST(ScalingBracket, ConicLinearTermsBoundTheirVariablesBySign) {
  zvtest::ContextFixture zc;
  ZV_context *z = zc.get();
  ASSERT_EQ(ZV_add_vars(z, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_con(z, nullptr), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(z, 2, 0, I{0, 1}.data(), V{-1.0, 2.0}.data()), 0);
  prepareModel(z);
  z->app_cType[0] = 3;
  setValues(z->app_xLoTight, {-5.0, -5.0});
  setValues(z->app_xUpTight, {3.0, 3.0});
  fixConeVarBoundSigns(z);
  EXPECT_EQ(asVector(z->app_xLoTight, 2), (V{0.0, -5.0}));
  EXPECT_EQ(asVector(z->app_xUpTight, 2), (V{3.0, 0.0}));
  EXPECT_EQ(asVector(z->app_xLoBnds, 2), (V{-DBL_MAX, -DBL_MAX}));
}

}  // namespace
}  // namespace presolvetest
