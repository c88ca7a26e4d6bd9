// Lagrangian gradient, multiplier correction and projection, complementarity
// error and the cubic line-search step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "solve/optimality.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;

// min x0^2 + x1^2 - 2 x0 - 4 x1  s.t.  x0 + x1 <= 2: at its optimum the
// Lagrangian gradient vanishes; a wrong multiplier leaves J^T dlambda.
TEST(LagrangianGradient, VanishesAtAKnownOptimum) {
  const V x = {0.5, 1.5};
  const V grad = {2 * x[0] - 2, 2 * x[1] - 4};
  const I cons = {0, 0}, vars = {0, 1};
  const V jac = {1.0, 1.0};
  V lambda = {1.0, 0.0, 0.0}, out(2, -9.0);
  EXPECT_EQ(lagrangianGradientNorm(2, 1, 2, cons.data(), vars.data(), jac.data(), grad.data(), lambda.data(),
                                   out.data()),
            0.0);
  EXPECT_EQ(out, (V{0.0, 0.0}));
  lambda = {1.25, 0.0, -0.5};  // and a bound multiplier on x1
  EXPECT_DOUBLE_EQ(lagrangianGradientNorm(2, 1, 2, cons.data(), vars.data(), jac.data(), grad.data(),
                                          lambda.data(), out.data()),
                   0.25);
  EXPECT_EQ(out, (V{0.25, -0.25}));
  EXPECT_EQ(lagrangianGradientNorm(0, 1, 0, cons.data(), vars.data(), jac.data(), grad.data(), lambda.data(),
                                   out.data()),
            0.0);
}

// One variable against one bound: phi(x) = +-(x - 2)^2, the bound's kind
// and the multiplier given; the correction moves the bound multiplier so
// that the gradient vanishes where the bound is active.
struct CorrectionCase {
  const char *name;
  int maximise;
  int kind;
  double lo, up, x;
  double lambda;        // given
  double lambdaAfter;   // expected
  double norm;          // of the corrected gradient
};

TEST(LagrangianGradient, CorrectsBoundMultipliersTowardsStationarity) {
  const std::vector<CorrectionCase> cases{
      // min (x - 2)^2, x <= 1: active upper bound, multiplier 2.
      {"active upper bound", 0, 2, -1e20, 1.0, 1.0, 0.0, 2.0, 0.0},
      // max -(x - 2)^2, x <= 1: the sign reverses, multiplier -2.
      {"active upper bound, maximised", 1, 2, -1e20, 1.0, 1.0, 0.0, -2.0, 0.0},
      // An over-large multiplier is cut to the gradient.
      {"multiplier too large", 0, 2, -1e20, 1.0, 1.0, 5.0, 2.0, 0.0},
      // Far from the bound (distance 4 > |lambda|): nothing changes.
      {"far from the bound", 0, 2, -1e20, 1.0, -3.0, 0.0, 0.0, 10.0},
      // min (x - 2)^2, x >= 0 at x = 0: the gradient leaves the bound, so its
      // multiplier of the allowed sign is dropped.
      {"gradient leaves the lower bound", 0, 1, 0.0, 1e20, 0.0, -0.5, 0.0, 4.0},
      // Two-sided bound, nearer the upper one.
      {"nearer the upper bound", 0, 3, -5.0, 1.0, 1.0, 0.0, 2.0, 0.0},
      // Both bounds equally near: neither case applies.
      {"halfway", 0, 3, 0.0, 2.0, 1.0, 0.25, 0.25, 1.75},
  };
  zvtest::ContextFixture zc;
  zc->options.bndrange = 1e20;
  for (const CorrectionCase &c : cases) {
    SCOPED_TRACE(c.name);
    const double sign = c.maximise != 0 ? -1.0 : 1.0;
    const V grad = {sign * 2.0 * (c.x - 2.0)}, lo = {c.lo}, up = {c.up}, x = {c.x};
    const I kinds = {c.kind}, conType = {0};
    V lambda = {c.lambda}, out(1);
    double norm = -1, comp = -1;
    const double result = lagrangianGradient(zc.get(), c.maximise, 1, 0, 0, lambda.data(), nullptr, nullptr,
                                             nullptr, grad.data(), conType.data(), nullptr, nullptr, kinds.data(),
                                             lo.data(), up.data(), x.data(), nullptr, out.data(), &norm, &comp);
    EXPECT_DOUBLE_EQ(lambda[0], c.lambdaAfter);
    EXPECT_DOUBLE_EQ(norm, c.norm);
    EXPECT_DOUBLE_EQ(out[0], grad[0] + c.lambdaAfter);
    EXPECT_DOUBLE_EQ(result, std::max(norm, comp));
  }
}

// Cone rows stay out of J^T lambda; the complementarity error of the rows
// and bounds joins the result.
TEST(LagrangianGradient, SkipsConeRowsAndAddsComplementarity) {
  zvtest::ContextFixture zc;
  zc->options.bndrange = 1e20;
  const I cons = {0, 1, 2}, vars = {0, 0, 0}, conType = {2, 5, 6}, kinds = {0};
  const V jac = {1.0, 7.0, 9.0}, grad = {-3.0}, x = {0.0}, lo = {-1e20}, up = {1e20};
  // Row 0 (c <= 1) at distance 0.5 with multiplier 3: error min(1.5, 0.5, 3).
  const V c = {0.5, 0.0, 0.0}, cLo = {-1e20, 0.0, 0.0}, cUp = {1.0, 0.0, 0.0};
  V lambda = {3.0, 100.0, 100.0, 0.0}, out(1);
  double norm = -1, comp = -1;
  EXPECT_DOUBLE_EQ(lagrangianGradient(zc.get(), 0, 1, 3, 3, lambda.data(), jac.data(), vars.data(), cons.data(),
                                      grad.data(), conType.data(), cLo.data(), cUp.data(), kinds.data(), lo.data(),
                                      up.data(), x.data(), c.data(), out.data(), &norm, &comp),
                   0.5);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(norm, 0.0);
  EXPECT_DOUBLE_EQ(comp, 0.5);
}

// Gradient (1, 2) in x0, x1 and the cone ||(x0, x1)|| <= t, whose multipliers z (after the m
// row and n bound multipliers) enter through the cone map, -a z[row] per
// entry; entries of variables beyond n (the cone's t here) are left out.
// The direct algorithm reads the cone map, both barrier algorithms the
// reformulation map.
TEST(LagrangianGradient, ConeMultipliersThroughTheMaps) {
  for (int mapKind : {0, 1}) {
    SCOPED_TRACE(mapKind);
    zvtest::ContextFixture zc;
    zc->options.bndrange = 1e20;
    zc->resolvedAlgorithm = mapKind == 0 ? 1 : 2;
    ConeData &cd = ensureBarrierState(zc.get())->cones;
    int32_t **vars = mapKind == 0 ? &cd.mapVar : &cd.reformVar, **rows = mapKind == 0 ? &cd.mapRow : &cd.reformRow;
    double **coefs = mapKind == 0 ? &cd.mapCoef : &cd.reformCoef;
    allocInts(zc.get(), vars, 3);
    allocInts(zc.get(), rows, 3);
    allocDoubles(zc.get(), coefs, 3);
    const int32_t mapVars[] = {2, 0, 1}, mapRows[] = {0, 1, 2};
    for (int e = 0; e < 3; ++e) {
      (*vars)[e] = mapVars[e];
      (*rows)[e] = mapRows[e];
      (*coefs)[e] = 1.0;
    }
    if (mapKind == 0) {
      cd.numCones = 1;
      cd.coneNnz = 3;
    } else {
      cd.numReformulated = 1;
      cd.reformNnz = 3;
    }
    // z = (sqrt 5, 1, 2) on the cone's boundary balances the gradient.
    const I kinds = {0, 0}, conType = {5};
    const V grad = {1.0, 2.0}, lo = {-1e20, -1e20}, up = {1e20, 1e20}, x = {0.0, 0.0};
    V lambda = {0.0, 0.0, 0.0, std::sqrt(5.0), 1.0, 2.0}, out(2);
    double norm = -1;
    lagrangianGradient(zc.get(), 0, 2, 1, 0, lambda.data(), nullptr, nullptr, nullptr, grad.data(), conType.data(),
                       nullptr, nullptr, kinds.data(), lo.data(), up.data(), x.data(), nullptr, out.data(), &norm,
                       nullptr);
    EXPECT_EQ(out, (V{0.0, 0.0}));
    EXPECT_EQ(norm, 0.0);
  }
}

// x0 in [0, 4] at 1 (distance 1), x1 >= 0 at 0.1 (distance 0.1), x2 fixed,
// x3 free; c0 = 2 in [2, 2] (kind 4), c1 = 3 <= 5 (distance 2).
// The items of an application problem for the complementarity measure:
// bounds, bound kinds and values of the variables, then of the constraints.
struct Items {
  V lo, up;
  I kinds;
  V values;
};

void layOutItems(ZV_context *c, const Items &vars, const Items &cons) {
  const auto n = static_cast<int>(vars.values.size()), m = static_cast<int>(cons.values.size());
  ASSERT_EQ(ZV_add_vars(c, n, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(c, m, nullptr), 0);
  c->options.bndrange = 1e20;
  allocInts(c, &c->app_xBoundKind, n);
  allocInts(c, &c->app_cBoundKind, m);
  const struct {
    const Items &items;
    double *lo, *up, *values;
    int32_t *kinds;
  } families[] = {{vars, c->app_xLoBnds, c->app_xUpBnds, c->app_x, c->app_xBoundKind},
                  {cons, c->app_cLoBnds, c->app_cUpBnds, c->app_c, c->app_cBoundKind}};
  for (const auto &f : families) {
    std::copy(f.items.lo.begin(), f.items.lo.end(), f.lo);
    std::copy(f.items.up.begin(), f.items.up.end(), f.up);
    std::copy(f.items.values.begin(), f.items.values.end(), f.values);
    std::copy(f.items.kinds.begin(), f.items.kinds.end(), f.kinds);
  }
}

TEST(Complementarity, LargestOfMultiplierTimesDistanceDistanceAndMultiplier) {
  zvtest::ContextFixture zc;
  ZV_context *c = zc.get();
  layOutItems(c, {{0.0, 0.0, 1.0, -1e20}, {4.0, 1e20, 1.0, 1e20}, {3, 1, 4, 0}, {1.0, 0.1, 1.0, 7.0}},
              {{2.0, -1e20}, {2.0, 5.0}, {4, 2}, {2.0, 3.0}});
  struct Case {
    V lambda;
    double error;
  };
  for (const Case &k : {Case{{9, 0.1, 0, 0, 9, 9}, 0.1},      // c1: min(0.2, 2, 0.1)
                        Case{{9, 0, 0.5, 5, 0, 0}, 0.5},      // x0: min(0.5, 1, 0.5); x1: min(0.5, 0.1, 5)
                        Case{{9, 0, 0, 0, 9, 9}, 0.0}}) {     // fixed and free items never count
    std::copy(k.lambda.begin(), k.lambda.end(), c->app_l);
    EXPECT_DOUBLE_EQ(complementarityError(c), k.error);
  }
}

// With two finite bounds the multiplier's sign tells which bound it
// belongs to: x0 in [0, 2] at its lower bound and c0 = 0 in [0, 3] carry
// multipliers of their upper bounds, which are 2 and 3 away. Maximising
// flips the signs.
TEST(Complementarity, AMultiplierOfOneBoundIsNotComplementaryAtTheOther) {
  zvtest::ContextFixture zc;
  ZV_context *c = zc.get();
  layOutItems(c, {{0.0}, {2.0}, {3}, {0.0}}, {{0.0}, {3.0}, {3}, {0.0}});
  struct Case {
    int goal;
    V lambda;
    double error;
  };
  for (const Case &k : {Case{0, {0, 1}, 1.0},     // x0: min(1 * 2, 2, 1)
                        Case{0, {0.5, 0}, 0.5},   // c0: min(0.5 * 3, 3, 0.5)
                        Case{0, {-7, -1}, 0.0},   // lower-bound multipliers at the lower bounds
                        Case{1, {0, -1}, 1.0},    // maximising: -1 belongs to the upper bound
                        Case{1, {7, 1}, 0.0}}) {
    SCOPED_TRACE(k.error);
    c->objGoal = k.goal;
    std::copy(k.lambda.begin(), k.lambda.end(), c->app_l);
    EXPECT_DOUBLE_EQ(complementarityError(c), k.error);
  }
}

TEST(MultiplierSigns, ProjectByBoundKindAndNearerBound) {
  zvtest::ContextFixture zc;
  // Constraints of kinds 0..4; variables of kind 3 below, at and above the middle of [0, 2].
  const I ck = {0, 1, 2, 3, 4}, xk = {3, 3, 3};
  const V c = {0, 0, 0, 0.5, 0}, clo = {0, 0, 0, 0, 0}, cup = {1, 1, 1, 1, 1};
  const V x = {0.5, 1.0, 1.5}, lo = {0, 0, 0}, up = {2, 2, 2};
  V lambda = {3, 3, -3, 3, -3, 1, 1, -1};
  projectMultiplierSigns(zc.get(), 5, ck.data(), clo.data(), cup.data(), c.data(), 3, xk.data(), lo.data(),
                         up.data(), x.data(), lambda.data());
  EXPECT_EQ(lambda, (V{0, 0, 0, 0, -3, 0, 0, 0}));
  lambda = {-3, -3, 3, -3, 3, -1, -1, 1};
  projectMultiplierSigns(zc.get(), 5, ck.data(), clo.data(), cup.data(), c.data(), 3, xk.data(), lo.data(),
                         up.data(), x.data(), lambda.data());
  EXPECT_EQ(lambda, (V{0, -3, 3, -3, 3, -1, -1, 1}));
}

TEST(CubicStep, MinimisesTheFittedCubicWithinItsSafeguard) {
  // phi = 1 - 2a + a^3: the fit is exact, its minimiser sqrt(2/3).
  auto cubic = [](double a) { return 1 - 2 * a + a * a * a; };
  EXPECT_NEAR(cubicInterpolationStep(-2.0, 1.0, cubic(1.0), 1.0, cubic(0.5), 0.5), std::sqrt(2.0 / 3.0), 1e-12);
  // phi = 1 - 2a + 2a^2: a parabola, minimiser 0.5.
  auto parabola = [](double a) { return 1 - 2 * a + 2 * a * a; };
  EXPECT_NEAR(cubicInterpolationStep(-2.0, 1.0, parabola(1.0), 1.0, parabola(0.25), 0.25), 0.5, 1e-12);
  struct Fallback {
    const char *name;
    double g0, f0, f1, a1, f2, a2;
  };
  auto tiny = [](double a) { return 1 - 0.001 * a + a * a; };  // minimiser 5e-4 < 0.01 a1
  auto beyond = [](double a) { return 1 - 4 * a + a * a; };    // minimiser 2 > 0.9 a1
  for (const Fallback &f : {Fallback{"equal steps", -1.0, 1.0, 0.5, 2.0, 0.7, 2.0},
                            Fallback{"step below a hundredth", -0.001, 1.0, tiny(1.0), 1.0, tiny(0.5), 0.5},
                            Fallback{"step beyond 0.9", -4.0, 1.0, beyond(1.0), 1.0, beyond(0.5), 0.5},
                            // A cubic whose derivative has no root: D < 0.
                            Fallback{"no stationary point", 1.0, 0.0, 1.0 + 1.0 + 1.0, 1.0, 0.5 + 0.25 + 0.125, 0.5}}) {
    SCOPED_TRACE(f.name);
    EXPECT_DOUBLE_EQ(cubicInterpolationStep(f.g0, f.f0, f.f1, f.a1, f.f2, f.a2), 0.5 * f.a1);
  }
}

}  // namespace
