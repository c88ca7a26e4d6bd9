// Scale factors of the presolved problem and the transforms into the scaled
// space and back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "eval/eval_protocol.h"
#include "solve/problem_scaling.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;

// The tolerance is relative above 1 in magnitude and absolute below it, so an expected 0 still has
// room for rounding. ASSERT_EQ leaves only this helper on a size mismatch; the calling test goes
// on.
void expectNear(const V &got, const V &want, double rel) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], rel * std::max(1.0, std::fabs(want[k]))) << k;
}

// Copies the values into an array from the context's allocator, so the field at `p` never points
// into `values`, which is often a temporary.
void own(ZV_context *zc, double **p, const V &values) {
  allocDoubles(zc, p, values.size());
  std::copy(values.begin(), values.end(), *p);
}

// Four rows whose largest |J| is 50, 1000, 1e7 and none.
const std::vector<int32_t> kRows{0, 0, 1, 2};
// A row's factor is 100 over its largest magnitude once that exceeds 100: 50 keeps 1, 1000 gives
// 0.1. For 1e7 the quotient would be 1e-5, but the tests expect the floor of 1e-4. The empty row
// keeps 1.
const V kJac{50.0, -3.0, 1000.0, -1e7};

// The objective follows the same 100-over-largest rule on its gradient, with a lower floor: 1000
// gives 0.1, while 1e12 gives 1e-8 and not 1e-10. A zero gradient must yield 1 instead of a
// division by zero.
TEST(ScaleFactors, FollowTheScaleOptionAndTheHostFactors) {
  struct Case {
    const char *name;
    int scale;
    int hessopt;
    V hostCons;        // empty: none
    double hostObj;    // 0: none
    V grad;
    V expected;        // four constraint factors, then the objective's
  };
  // Host constraint factors replace the whole computed set, and the unusably small 1e-20 among
  // them becomes 1. Gauss-Newton leaves the objective at 1 even though the host gave 0.25.
  const std::vector<Case> cases{
      {"internal downscaling", ZV_SCALE_USER_INTERNAL, 1, {}, 0.0, {1e12, 2.0}, {1.0, 0.1, 1e-4, 1.0, 1e-8}},
      {"zero gradient", ZV_SCALE_INTERNAL, 1, {}, 0.0, {0.0, 0.0}, {1.0, 0.1, 1e-4, 1.0, 1.0}},
      {"gradient 1000", ZV_SCALE_INTERNAL, 1, {}, 0.0, {-1000.0, 0.0}, {1.0, 0.1, 1e-4, 1.0, 0.1}},
      {"user only without factors", ZV_SCALE_USER_NONE, 1, {}, 0.0, {1e12, 0.0}, {1.0, 1.0, 1.0, 1.0, 1.0}},
      {"host constraint factors win", ZV_SCALE_USER_INTERNAL, 1, {2.0, 1.0, 1.0, 1e-20}, 0.0, {50.0, 0.0},
       {2.0, 1.0, 1.0, 1.0, 1.0}},
      {"host objective factor", ZV_SCALE_USER_INTERNAL, 1, {}, 0.25, {1e12, 0.0}, {1.0, 0.1, 1e-4, 1.0, 0.25}},
      {"internal ignores host factors", ZV_SCALE_INTERNAL, 1, {2.0, 2.0, 2.0, 2.0}, 0.25, {1e12, 0.0},
       {1.0, 0.1, 1e-4, 1.0, 1e-8}},
      {"Gauss-Newton keeps the objective", ZV_SCALE_USER_INTERNAL, HESSOPT_GAUSS_NEWTON, {}, 0.25, {1e12, 0.0},
       {1.0, 0.1, 1e-4, 1.0, 1.0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zc->options.scale = c.scale;
    zc->resolvedHessopt = c.hessopt;
    zc->objScalingSet = c.hostObj > 0.0 ? 1 : 0;
    // Starting from -1, which no case expects, shows up any of the five entries that is left
    // unwritten.
    V factors(5, -1.0);
    computeScaleFactors(zc.get(), factors.data(), 4, 4, kJac.data(), kRows.data(), c.hostObj, 2, c.grad.data(),
                        c.hostCons.empty() ? nullptr : c.hostCons.data());
    EXPECT_EQ(factors, c.expected);
  }
}

// Rows 0 and 3 keep factor 1, so they are neither listed nor counted; the two lines left name c1
// and c2 by zero-based row.
TEST(ScaleFactors, ReportsTheScaledConstraintsByName) {
  zvtest::ContextFixture zc;
  zc->options.presolve_dbg = 2;
  zc->app_m = zc->pre_m = 4;
  zvtest::OutputCapture out(zc.get());
  V factors(5);
  const V grad{1e12, 0.0};
  computeScaleFactors(zc.get(), factors.data(), 4, 4, kJac.data(), kRows.data(), 1.0, 2, grad.data(), nullptr);
  EXPECT_EQ(out.text(),
            "Constraints scaling:\n  ->c1: 0.1\n  ->c2: 0.0001\n"
            "Scaling: 2 scaled constraints, objective scaling: 1e-08\n  ->No variable scaling.\n");
}

// Expected factors stay within 0.001 and 1e6: 5000 is used as it is, 2e7 is cut to 1e6, and the
// tiny and the all-zero ranges are raised to 0.001. A bound of magnitude 1e20 or more counts as
// infinite, so the fifth variable scales by its upper bound and the last, free one keeps 1.
TEST(ScaleFactors, MakeBoundBasedVariableFactorsWhenAskedFor) {
  const V lo{5000.0, 2e7, -5e-4, 0.0, -1e21, 0.0, -1e20};
  const V up{6000.0, 3e7, 2e-4, 0.0, -5000.0, 10.0, 1e20};
  struct Case {
    int hessopt;
    bool expectFactors;
  };
  for (const Case c : {Case{ZV_HESSOPT_EXACT, true}, Case{ZV_HESSOPT_PRODUCT, false}}) {
    SCOPED_TRACE(c.hessopt);
    zvtest::ContextFixture zc;
    zc->options.scale_vars = ZV_SCALE_VARS_BNDS;
    zc->options.presolve_dbg = 1;
    zc->resolvedHessopt = c.hessopt;
    own(zc.get(), &zc->pre_xLoBnds, lo);
    own(zc.get(), &zc->pre_xUpBnds, up);
    zvtest::OutputCapture out(zc.get());
    V factors(1);
    // Seven variables and no constraints: the Jacobian arrays may be null, and `factors` needs
    // just the objective's slot.
    computeScaleFactors(zc.get(), factors.data(), 0, 0, nullptr, nullptr, 1.0, 7, nullptr, nullptr);
    if (!c.expectFactors) {
      // With Hessian products no variable factors are made at all, so the array stays null and the
      // reads below have to be skipped.
      EXPECT_EQ(zc->pre_varScaleFactors, nullptr);
      continue;
    }
    EXPECT_EQ(V(zc->pre_varScaleFactors, zc->pre_varScaleFactors + 7),
              (V{5000.0, 1e6, 0.001, 0.001, 5000.0, 1.0, 1.0}));
    EXPECT_EQ(V(zc->pre_varScaleShifts, zc->pre_varScaleShifts + 7), V(7, 0.0));
    // Five is the number of factors that differ from 1.
    EXPECT_NE(out.text().find("Zorvan applying internal scaling to 5 variables.\n"), std::string::npos);
  }
}

// A small scaled context: two variables, two constraints, factors given.
class ScaledSpace : public ::testing::Test {
 protected:
  // The first array holds the two constraint factors s_1 = 0.5 and s_2 = 0.1, then the objective
  // factor s_0 = 0.25. The variable arrays hold the factors d and the shifts t.
  void SetUp() override {
    ZV_context *z = zc.get();
    z->pre_n = 2;
    z->pre_m = 2;
    own(z, &z->scaleFactors, {0.5, 0.1, 0.25});
    own(z, &z->pre_varScaleFactors, {2.0, 0.5});
    own(z, &z->pre_varScaleShifts, {1.0, -1.0});
  }
  zvtest::ContextFixture zc;
};

// A finite bound b becomes (b - t) / d: the upper 5 gives (5 - 1) / 2 = 2 and the lower 3 gives (3
// + 1) / 0.5 = 8. Transforming 1e20 the same way would turn an absent bound into a finite one.
TEST_F(ScaledSpace, BoundsLoseShiftThenFactorAndInfiniteOnesStay) {
  ZV_context *z = zc.get();
  own(z, &z->pre_xLoBnds, {-1e20, 3.0});
  own(z, &z->pre_xUpBnds, {5.0, 1e20});
  V cLo{-1e20, 2.0}, cUp{1e20, 4.0};
  const V grad{0.0, 0.0}, jac{200.0};
  const std::vector<int32_t> rows{1};
  // Row 1 gets 100 / 200; the variable factors are the given ones.
  EXPECT_EQ(scaleProblemBounds(z, &z->transformState, z->scaleFactors, 2, 2, cLo.data(), cUp.data(), 1, jac.data(),
                               rows.data(), grad.data()),
            1);
  // Comparing the whole state, not a mask, also proves that the point and multiplier bits stay
  // clear, since only bounds were transformed.
  EXPECT_EQ(z->transformState, TRANSFORM_FACTORS | TRANSFORM_VAR_BOUNDS | TRANSFORM_CON_BOUNDS);
  EXPECT_EQ(cLo, (V{-1e20, 1.0}));
  // 4 becomes 2, so the factor 0.5 computed from the Jacobian was used and not the 0.1 stored by
  // SetUp().
  EXPECT_EQ(cUp, (V{1e20, 2.0}));
  EXPECT_EQ(V(z->pre_xLoBnds, z->pre_xLoBnds + 2), (V{-1e20, 8.0}));
  EXPECT_EQ(V(z->pre_xUpBnds, z->pre_xUpBnds + 2), (V{2.0, 1e20}));
  EXPECT_EQ(scaleProblemBounds(z, &z->transformState, z->scaleFactors, 2, 2, cLo.data(), cUp.data(), 0, nullptr,
                               nullptr, grad.data()),
            0);
}

// Scaled multipliers satisfy the scaled stationarity, so the transform is
// exact both ways: unscale, then an evaluation routine scales back.
TEST_F(ScaledSpace, UnscaleThenEvaluationScalingReturnsTheScaledIterate) {
  ZV_context *z = zc.get();
  // The point and multiplier bits say that x and lambda are in the scaled space now. Unscaling
  // depends on them and clears them, which is what lets the later evaluation scale both arrays
  // again.
  z->transformState = TRANSFORM_FACTORS | TRANSFORM_POINT | TRANSFORM_MULTIPLIERS;
  const V xs{0.3, -1.7}, ls{0.2, -4.0, 1.5, 0.6};
  V x = xs, lambda = ls;
  unscaleIterate(z, &z->transformState, z->scaleFactors, 2, 2, x.data(), lambda.data());
  // x = x_s d + t; constraint multipliers s_i / s_0, bound multipliers 1 / (s_0 d_j).
  expectNear(x, {1.6, -1.85}, 1e-15);
  // Traced: 0.2 * 0.5 / 0.25 = 0.4, -4 * 0.1 / 0.25 = -1.6, 1.5 / (0.25 * 2) = 3 and 0.6 / (0.25 *
  // 0.5) = 4.8.
  expectNear(lambda, {0.4, -1.6, 3.0, 4.8}, 1e-15);
  EXPECT_EQ(z->transformState & (TRANSFORM_POINT | TRANSFORM_MULTIPLIERS), 0);

  double f = 8.0;
  V c{1.0, 2.0};
  EvalArrays alg{x.data(), lambda.data(), &f, c.data(), nullptr, nullptr, nullptr, nullptr};
  // One call does two jobs: it brings x and lambda back to the scaled space and multiplies the
  // fresh values by their factors, f by 0.25 and c by 0.5 and 0.1.
  scaleFCEval(z, alg);
  expectNear(x, xs, 1e-15);
  expectNear(lambda, ls, 1e-15);
  EXPECT_EQ(f, 2.0);
  expectNear(c, {0.5, 0.2}, 1e-15);
}

TEST_F(ScaledSpace, DerivativesAndHessianTakeBothFactors) {
  ZV_context *z = zc.get();
  z->transformState = TRANSFORM_FACTORS;
  z->resolvedHessopt = ZV_HESSOPT_EXACT;
  z->solveState = EVALH;
  z->pre_nnzJ = 2;
  z->pre_nnzH = 2;
  const std::vector<int32_t> jacVars{0, 1}, jacCons{0, 1}, hessVars1{0, 1}, hessVars2{0, 0};
  // The context only borrows these index arrays from the local vectors, hence the const_cast and
  // the reset to null once both scalings have run.
  z->pre_jacIndexVars = const_cast<int32_t *>(jacVars.data());
  z->pre_jacIndexCons = const_cast<int32_t *>(jacCons.data());
  z->pre_hessIndexVars1 = const_cast<int32_t *>(hessVars1.data());
  z->pre_hessIndexVars2 = const_cast<int32_t *>(hessVars2.data());
  // All derivative entries are 1, so each result is the bare product of the factors applied to it.
  V x{0.0, 0.0}, lambda(4, 0.0), grad{1.0, 1.0}, jac{1.0, 1.0}, hess{1.0, 1.0};
  EvalArrays alg{x.data(), lambda.data(), nullptr, nullptr, grad.data(), jac.data(), hess.data(), nullptr};
  scaleGAEval(z, alg);
  scaleHessianEval(z, alg);
  z->pre_jacIndexVars = z->pre_jacIndexCons = z->pre_hessIndexVars1 = z->pre_hessIndexVars2 = nullptr;
  expectNear(grad, {0.5, 0.125}, 1e-15);  // s_0 d_j
  expectNear(jac, {1.0, 0.05}, 1e-15);    // s_i d_j
  // The second entry couples variables 1 and 0, which gives 0.25 * 0.5 * 2 = 0.25.
  expectNear(hess, {1.0, 0.25}, 1e-15);   // s_0 d_j d_k
  EXPECT_EQ(z->transformState & (TRANSFORM_DERIVATIVES | TRANSFORM_HESSIAN), TRANSFORM_DERIVATIVES | TRANSFORM_HESSIAN);
}

}  // namespace
