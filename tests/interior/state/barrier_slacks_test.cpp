// Slack values, barrier residuals and slack resets and shifts on a small
// model with a ranged, a free and an upper-bounded row.
#include "interior/state/barrier_slacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "eval/eval_protocol.h"
#include "interior/derivatives/barrier_derivs.h"
#include "interior/derivatives/barrier_hessian.h"
#include "interior/multipliers/barrier_multiplier_map.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

// min x0^2 + x1 s.t. 1 <= x0 + x1 <= 3, x0 - x2 <= 2, 0 <= x0 <= 4,
// x1 >= -1. The ranged row is split in two, so the barrier problem has
// three inequality rows (x0 + x1 >= 1, x0 - x2 <= 2, x0 + x1 <= 3) and the
// bound rows x0 >= 0, x0 <= 4, x1 >= -1.
void buildSlackModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 0, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 0, 4.0), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 1, -1.0), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 2.0), 0);
  const std::vector<int> cons{0, 0, 1, 1}, vars{0, 1, 0, 2};
  const std::vector<double> coefs{1, 1, 1, -1};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 4, cons.data(), vars.data(), coefs.data()), 0);
  const int v0 = 0, v1 = 1;
  const double one = 1.0;
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, &v0, &v0, &one), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, &v1, &one), 0);
}

void inSlot(const std::function<void(ZV_context *, BarrierState *)> &body) {
  ContextFixture zc;
  buildSlackModel(zc.get());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_SCALE, 0}}, [&](ZV_context *z) {
    zvtest::layOutBarrier(z);
    BarrierState *bs = z->barrierState;
    ASSERT_EQ(bs->numIneqRows, 3);
    ASSERT_EQ(bs->numBoundRows, 3);
    body(z, bs);
  });
  EXPECT_EQ(rc, 0);
}

// The three inequality rows given a ranged [1, 3], a free and an upper
// (<= 2) kind, at constraint values c.
TEST(BarrierSlacks, SlacksFromIterateAndResidualByRowKind) {
  inSlot([](ZV_context *z, BarrierState *bs) {
    const double c[] = {1.5, 2.5, -1.0};
    const double inf = DBL_MAX;
    const double cl[] = {1.0, -inf, -inf}, cu[] = {3.0, inf, 2.0};
    const int32_t kinds[] = {3, 0, 2};
    for (int i = 0; i < 3; ++i) {
      bs->cLoBarrier[i] = cl[i];
      bs->cUpBarrier[i] = cu[i];
    }
    double *x = bs->x;
    x[0] = 1.0;
    x[1] = 0.5;
    x[2] = 2.0;
    slacksFromIterate(z, c, cl, cu, kinds, bs->boundVar, 1e-3, bs->boundSide, bs->boundValue, x);
    // Ranged from its lower bound, free at the floor, upper from its bound;
    // then x0 - 0, 4 - x0, x1 + 1.
    EXPECT_EQ(std::vector<double>(x + 3, x + 9), (std::vector<double>{0.5, 1e-3, 3.0, 1.0, 3.0, 1.5}));

    std::vector<double> p(x, x + bs->numPrimal), r(bs->numDual, 0.0);
    p[3] = 0.25;
    p[8] = 2.0;
    bs->slackResetVec[1] = 99.0;
    const double mu = 0.5, f = 7.0;
    double fBar = 0.0;
    formfcFromValues(z, mu, f, c, p.data(), &fBar, r.data());
    double logs = 0.0;
    for (int k = 3; k < 9; ++k) logs += std::log(p[k]);
    EXPECT_NEAR(fBar, f - mu * logs, 1e-14);
    EXPECT_DOUBLE_EQ(bs->fPenalizedTrial, f);
    const double *q = bs->slackResetVec;
    EXPECT_DOUBLE_EQ(q[0], 0.5);
    EXPECT_DOUBLE_EQ(r[0], 0.5 - 0.25);
    EXPECT_DOUBLE_EQ(q[1], 99.0);  // no target for the free row
    EXPECT_DOUBLE_EQ(r[1], 2.5);
    EXPECT_DOUBLE_EQ(q[2], -3.0);
    EXPECT_DOUBLE_EQ(r[2], 3.0 - 3.0);
    EXPECT_DOUBLE_EQ(r[5], (0.5 + 1.0) - 2.0);  // bound row x1 >= -1
    EXPECT_DOUBLE_EQ(r[4], (4.0 - 1.0) - 3.0);  // bound row x0 <= 4
  });
}

// updatefg agrees with the barrier objective of formfcFromValues and puts
// -mu on every slack of the gradient.
TEST(BarrierSlacks, UpdatefgMatchesTheBarrierObjective) {
  inSlot([](ZV_context *z, BarrierState *bs) {
    for (int k = 0; k < bs->numPrimal; ++k) bs->x[k] = 0.5 + 0.5 * k;
    bs->x[bs->numVars + 1] = -1.0;  // a non-positive slack stays out of fBar
    const double grad[] = {2.0, 1.0, 0.0}, c[] = {0.0, 0.0, 0.0};
    std::copy(grad, grad + 3, z->pre_objGrad);
    const double mu = 0.25, f = 3.0;
    updatefg(z, f, mu, bs->x);
    std::vector<double> r(bs->numDual);
    double fBar = 0.0;
    formfcFromValues(z, mu, f, c, bs->x, &fBar, r.data());
    EXPECT_DOUBLE_EQ(bs->fBar, fBar);
    EXPECT_DOUBLE_EQ(bs->fPenalized, f);
    double logs = 0.0;
    for (int k = bs->numVars; k < bs->numPrimal; ++k) logs += bs->x[k] > 0.0 ? std::log(bs->x[k]) : 0.0;
    EXPECT_NEAR(bs->fBar, f - mu * logs, 1e-14);
    EXPECT_EQ(std::vector<double>(bs->objGrad, bs->objGrad + 3), std::vector<double>(grad, grad + 3));
    for (int k = bs->numVars; k < bs->numPrimal; ++k) EXPECT_EQ(bs->objGrad[k], -mu);
  });
}

// The objective part of fBar and its gradient by form: penalty scale, and
// in the switched feasibility problem none (0) or the scalar proximal term.
TEST(BarrierSlacks, PenalisedAndSwitchedObjectives) {
  struct Case {
    const char *what;
    int switchMode, switchobj;
    double f, grad0;  // expected fPenalized and objGrad[0] at x0 = 1.5
  };
  // f = 3, gradient (2, 1, 0); penalty scale 2; prox weight 4, scalar 0.5,
  // centre 0.5: 0.5 * 4 * 0.25 * (1 + 0.25 + 0) and 4 * 0.25 * 1.
  const Case cases[] = {{"penalty scale", 0, ZV_BAR_SWITCHOBJ_NONE, 6.0, 4.0},
                        {"switched, no objective", 1, ZV_BAR_SWITCHOBJ_NONE, 0.0, 0.0},
                        {"switched, scalar proximal term", 1, ZV_BAR_SWITCHOBJ_SCALARPROX, 0.625, 1.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    inSlot([&](ZV_context *z, BarrierState *bs) {
      const double x[] = {1.5, 1.0, 0.5};
      std::copy(x, x + 3, bs->x);
      for (int k = 3; k < bs->numPrimal; ++k) bs->x[k] = 1.0;
      const double grad[] = {2.0, 1.0, 0.0};
      std::copy(grad, grad + 3, z->pre_objGrad);
      bs->penaltyActive = 1;
      bs->penaltyScale = 2.0;
      bs->switchMode = c.switchMode;
      z->restartKind = 3;
      z->options.bar_switchobj = c.switchobj;
      bs->proxWeight = 4.0;
      bs->proxScalar = 0.5;
      for (int j = 0; j < 3; ++j) bs->proxCenter[j] = 0.5;
      updatefg(z, 3.0, 0.1, bs->x);
      EXPECT_DOUBLE_EQ(bs->fPenalized, c.f);
      EXPECT_DOUBLE_EQ(bs->fBar, c.f);  // every slack is 1
      EXPECT_DOUBLE_EQ(bs->objGrad[0], c.grad0);
    });
  }
}

// Presolved multipliers from the barrier rows: a lower row changes sign, an
// upper row keeps it; a variable gets (upper bound row) - (lower bound row).
TEST(BarrierSlacks, BarrierMultipliersMapToThePresolvedProblem) {
  inSlot([](ZV_context *z, BarrierState *bs) {
    ASSERT_EQ(bs->numDual, 6);
    const double lambda[] = {1, 2, 3, 4, 5, 6};
    std::vector<double> out(z->pre_m + z->pre_n);
    barrierToAppMultipliers(z, lambda, out.data());
    EXPECT_EQ(out, (std::vector<double>{-1, 2, 3, 5 - 4, -6, 0}));
  });
}

// y := alpha (a o x) + beta y.
TEST(BarrierSlacks, ScaledElementwiseProduct) {
  ContextFixture zc;
  const double a[] = {1.0, 2.0, -3.0}, x[] = {4.0, 5.0, 6.0};
  double y[] = {1.0, 1.0, 1.0};
  vecScaledProduct(zc.get(), 3, a, x, y, 0.5, 2.0);
  EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{4.0, 7.0, -7.0}));
}

// Resets of the ranged row's slack (target t = 0.5) from s.
TEST(BarrierSlacks, ResetRules) {
  struct Case {
    const char *what;
    double s, current, frac, nu;
    int resetDown, feasMode;
    double target, expected;
    int allowed = -1;  // feasModeAllowed; -1: as feasMode
    int honour = 0;    // the row's constraint must honour its bounds
  };
  const double kStep = 1.0 / 200.0;
  const Case cases[] = {
      {"reset up", 0.2, 0.2, 1.0, 1.0, 0, 0, 0.5, 0.5},
      {"reset down", 0.8, 0.8, 1.0, 5.0, 1, 0, 0.5, 0.5},
      {"down refused: merit worse", 0.8, 0.8, 1.0, 1.0, 1, 0, 0.5, 0.8},
      {"down refused below (1 - tau) x", 0.8, 200.0, 1.0, 5.0, 1, 0, 0.5, 0.8},
      {"down refused after a cut step", 0.8, 0.8, 0.5, 5.0, 1, 0, 0.5, 0.8},
      {"push out: 200, 20 rejected, 2 taken", 0.8, 0.8, kStep, 0.5, 0, 0, 0.5, 1.6},
      {"push out: 200 rejected, 20 taken", 0.8, 0.8, kStep, 0.1, 0, 0, 0.5, 16.0},
      {"no push out at step 0.01", 0.8, 0.8, 0.01, 0.1, 0, 0, 0.5, 0.8},
      {"exact reset", 0.8, 0.8, 1.0, 1.0, 0, 1, 0.3, 0.3},
      {"exact reset to a non-positive target keeps the slack", 0.8, 0.8, 1.0, 1.0, 0, 1, -0.3, 0.8},
      {"exact reset of an honoured row", 0.8, 0.8, 1.0, 1.0, 0, 1, 0.3, 0.3, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    inSlot([&](ZV_context *z, BarrierState *bs) {
      const int pos = bs->numVars, row = bs->numEqRows;
      const double mu = 1.0;
      for (int k = 0; k < bs->numPrimal; ++k) bs->x[k] = bs->xTrial[k] = 1.0;
      for (int i = 0; i < bs->numSlacks; ++i) bs->slackStepFrac[i] = 1.0;
      std::vector<double> q(bs->numDual, 0.0), r(bs->numDual, 0.0);
      // Every other slack sits on its target (the bound targets follow from x = 1).
      for (int k = 0; k < bs->numDual; ++k) q[k] = bs->rowUpperSide[k] == 1 ? -1.0 : 1.0;
      for (int j = 0; j < bs->numBoundRows; ++j) {
        const double qj = 1.0 - bs->boundValue[j];
        bs->xTrial[bs->numVars + bs->numIneqRows + j] = bs->boundSide[j] == 1 ? qj : -qj;
      }
      q[row] = c.target;
      for (int k = 0; k < bs->numDual; ++k) bs->conResidSqTrial[k] = 0.0;
      bs->xTrial[pos] = c.s;
      bs->x[pos] = c.current;
      bs->slackStepFrac[0] = c.frac;
      r[row] = c.target - c.s;
      bs->conResidSqTrial[row] = r[row] * r[row];
      bs->conResidSqSum = r[row] * r[row];
      bs->meritPenalty = c.nu;
      bs->fracToBoundary = 0.995;
      bs->feasMode = c.feasMode;
      bs->feasModeAllowed = c.allowed >= 0 ? c.allowed : c.feasMode;
      if (c.honour != 0) {
        ASSERT_NE(z->pre_cHonorBnds, nullptr);
        z->pre_cHonorBnds[0] = 1;
      }
      double fBar = 10.0;
      resetSlacks(z, mu, bs->xTrial, &fBar, r.data(), q.data(), c.resetDown);
      EXPECT_DOUBLE_EQ(bs->xTrial[pos], c.expected);
      EXPECT_NEAR(fBar, 10.0 + mu * std::log(c.s) - mu * std::log(c.expected), 1e-12);
      if (c.feasMode == 0 && c.expected == c.target) {
        EXPECT_EQ(r[row], 0.0);
        EXPECT_EQ(bs->conResidSqSum, 0.0);
      } else if (c.feasMode == 0) {
        EXPECT_DOUBLE_EQ(r[row], c.target - c.expected);
        EXPECT_DOUBLE_EQ(bs->conResidSqSum, r[row] * r[row]);
      }
    });
  }
}

TEST(BarrierSlacks, ShiftAddsOneWhenAllSlacksArePositiveAndMoreForViolations) {
  inSlot([](ZV_context *z, BarrierState *bs) {
    std::vector<double> step(bs->numPrimal, 0.0), dual(bs->numDual, 0.0), mult(bs->numDual, 0.0);
    for (int k = 0; k < bs->numPrimal; ++k) bs->x[k] = 1.0 + k;
    for (int r = 0; r < bs->numDual; ++r) bs->lambda[r] = 0.5;
    shiftSlacks(z, bs->xTrial, step.data(), dual.data(), mult.data(), bs->x, 3);
    for (int k = bs->numVars; k < bs->numPrimal; ++k) EXPECT_DOUBLE_EQ(bs->xTrial[k], bs->x[k] + 1.0);
    for (int r = bs->numEqRows; r < bs->numDual; ++r) EXPECT_DOUBLE_EQ(mult[r], 1.5);
    // A trial slack of -2 (s = 4, step -1.5) shifts every slack by 2 x 2 + 1.
    step[bs->numVars] = -1.5;
    shiftSlacks(z, bs->xTrial, step.data(), dual.data(), mult.data(), bs->x, 1);
    EXPECT_DOUBLE_EQ(bs->xTrial[bs->numVars], bs->x[bs->numVars]);
    for (int k = bs->numVars + 1; k < bs->numPrimal; ++k) EXPECT_DOUBLE_EQ(bs->xTrial[k], bs->x[k] + 5.0);
  });
}

// r = (x0 + 2 x1, 3 x1 - 1): the Gauss-Newton product is J^T J v.
TEST(BarrierSlacks, GaussNewtonProductIsJtJv) {
  ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_rsds(zc.get(), 2, nullptr), 0);
  const std::vector<int> rsds{0, 0, 1}, vars{0, 1, 1};
  ASSERT_EQ(ZV_add_rsd_linear_struct(zc.get(), 3, rsds.data(), vars.data(), std::vector<double>{1, 2, 3}.data()), 0);
  ASSERT_EQ(ZV_add_rsd_constants_all(zc.get(), std::vector<double>{0.0, -1.0}.data()), 0);
  const int rc = zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_SCALE, 0}}, [](ZV_context *z) {
    zvtest::layOutBarrier(z);
    BarrierState *bs = z->barrierState;
    z->resolvedHessopt = HESSOPT_GAUSS_NEWTON;
    bs->x[0] = 0.3;
    bs->x[1] = -0.2;
    // Values first, as after a trial point: the gradient J^T r uses them.
    std::vector<double> r(bs->numDual + 1);
    double fBar = 0.0;
    ASSERT_EQ(formfc(z, bs->x, &fBar, r.data()), 0);
    EXPECT_NEAR(fBar, 0.5 * (0.1 * 0.1 + 1.6 * 1.6), 1e-14);
    ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &bs->gradNorm0, bs->jacValues, bs->jacRowNorms), 0);
    // J^T r at the point.
    const double r0 = 0.3 - 0.4, r1 = -0.6 - 1.0;
    EXPECT_NEAR(bs->objGrad[0], r0, 1e-14);
    EXPECT_NEAR(bs->objGrad[1], 2 * r0 + 3 * r1, 1e-14);
    ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
    const double v[] = {1.0, -2.0};
    double hv[2] = {0, 0};
    ASSERT_EQ(barrierHessVecProduct(z, bs->x, bs->lambda, v, hv), 0);
    EXPECT_NEAR(hv[0], 1.0 * 1 + 2.0 * -2, 1e-14);
    EXPECT_NEAR(hv[1], 2.0 * 1 + 13.0 * -2, 1e-14);
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
