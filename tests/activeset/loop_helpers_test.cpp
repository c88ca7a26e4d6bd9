// The small routines of the active-set loop: integer rounding, the merit
// arithmetic on rows above, at and below zero, the row check at the EQP
// step, trial acceptance, restarts and the new-point hook, on HS035 and
// HS071 (rows: sum x^2 - 40 = 0, then x0 x1 x2 x3 - 25 >= 0).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "activeset/active_set_loop_helpers.h"
#include "activeset/penalty_merit.h"
#include "activeset/step_bench.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using steptest::V;

// Every case is one variable, so the arrays are passed as addresses of single fields. The type
// codes show in the results: type 0 keeps its fraction and is only clamped, types 1 and 2 go to a
// whole number within the bounds. The return value tells whether the point had to move: -1 when it
// did, 0 when it already met its bounds and its type.
TEST(LoopHelpers, RoundToIntegerPoint) {
  struct Case {
    double x, lo, up;
    int32_t type;
    double rounded;
    int result;
  };
  const Case cases[] = {
      {2.5, 0.0, 10.0, 1, 2.0, -1},  // a tie goes to the floor
      {2.6, 0.0, 10.0, 1, 3.0, -1},  {2.6, 0.0, 2.8, 1, 2.0, -1},  // the ceiling is above the bound
      {2.4, 2.2, 10.0, 1, 3.0, -1},                                // the floor is below the bound
      {0.7, 0.0, 1.0, 2, 1.0, -1},   {3.0, 0.0, 10.0, 1, 3.0, 0},   {2.5, 0.0, 10.0, 0, 2.5, 0},
      {12.5, 0.0, 10.0, 0, 10.0, -1},  // clamped into the bounds
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " in [" << c.lo << ", " << c.up << "] type " << c.type);
    double x = c.x;
    EXPECT_EQ(roundToIntegerPoint(1, 1, &c.type, &c.lo, &c.up, &x), c.result);
    EXPECT_EQ(x, c.rounded);
    // The first call has overwritten x, so it is set back. With a first argument of 0 the routine
    // must give the same verdict and leave x alone, which lets a caller test a point without
    // changing it.
    x = c.x;
    EXPECT_EQ(roundToIntegerPoint(0, 1, &c.type, &c.lo, &c.up, &x), c.result);
    EXPECT_EQ(x, c.x);
  }
}

// The result is the largest absolute component of d over the variables that are not continuous.
// Before the types are changed no HS035 variable is integer, hence 0. With types 0, 1, 2 the 9 of
// the continuous variable is ignored and max(|-3|, |2|) = 3 is left, which also shows that the
// sign of a component does not matter.
TEST(LoopHelpers, MaxIntegerStepOverIntegerAndBinaryVariables) {
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &) {
    ASSERT_NE(ctx->pre_xType, nullptr);
    const V d{9.0, -3.0, 2.0};
    EXPECT_EQ(maxIntegerStep(ctx, d.data()), 0.0);
    // The types are overwritten in the context itself. They are kept here and copied back before
    // the lambda returns, so that the context leaves the test with the types it was built with.
    const std::vector<int32_t> kept(ctx->pre_xType, ctx->pre_xType + 3);
    const int32_t types[] = {0, 1, 2};
    std::copy(types, types + 3, ctx->pre_xType);
    EXPECT_EQ(maxIntegerStep(ctx, d.data()), 3.0);
    std::copy(kept.begin(), kept.end(), ctx->pre_xType);
  });
}

// The linearised penalty model g'(t d) + nu I(r + t J d).
double linearModel(ZV_context *zc, ActiveSetState &as, const V &d, double t) {
  // The rows are evaluated as rowValues + t J d from a dense Jacobian, independently of the
  // routine under test. The constant f is left out of the returned value because it cancels when
  // two values of the model are subtracted.
  const std::vector<V> jac = steptest::denseRowJacobian(zc, as);
  V r(as.rows.nRows);
  for (int i = 0; i < as.rows.nRows; ++i) r[i] = as.rowValues[i] + t * steptest::dot(jac[i], d);
  return t * steptest::dot(steptest::point(as.gradient, zc->pre_n), d) +
         zc->penaltyParam * splitRowInfeasibility(as.rows, r.data());
}

// The penalty term has a kink where a row is zero, so the slope there must be the one for t going
// up from 0. An equality row at 0 contributes |J d|, an inequality row at 0 contributes max(0, -J
// d), and a satisfied inequality row contributes nothing. The six row cases put each row above, at
// and below zero.
TEST(LoopHelpers, PenaltyModelSlopeMatchesTheOneSidedDerivative) {
  const V rowCases[] = {{1.0, 1.0}, {0.0, 0.0}, {-1.0, -1.0}, {1.0, -1.0}, {-1.0, 0.0}, {0.0, 1.0}};
  const V directions[] = {{0.1, -0.2, 0.3, 0.05}, {-0.3, 0.2, -0.1, -0.4}};
  zvtest::ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        // The row cases count on this split: entry 0 is the equality row, penalised on both sides,
        // and entry 1 the inequality row, penalised only below zero.
        ASSERT_EQ(as.rows.nEq, 1);
        for (const V &r : rowCases) {
          for (const V &d : directions) {
            SCOPED_TRACE(testing::Message() << "rows " << r[0] << ", " << r[1] << " direction " << d[0]);
            // Only the row values are replaced. Gradient and Jacobian stay those of the start
            // point, where the row gradients are (2, 10, 10, 2) and (25, 5, 5, 25). The two
            // directions then give J d = (1.3, 4.25) and (-0.4, -17), so both sides of each kink
            // are met.
            std::copy(r.begin(), r.end(), as.rowValues);
            V jd(2);
            const double slope = penaltyModelSlope(ctx->penaltyParam, ctx, d.data(), jd.data());
            // The step must be short enough that no row at 1 or -1 reaches zero: the largest
            // change is 17 * 1e-7. Within that range the model is linear in t, so the quotient is
            // exact up to rounding, which the tolerance of 1e-5 covers.
            const double t = 1e-7;
            EXPECT_NEAR(slope, (linearModel(ctx, as, d, t) - linearModel(ctx, as, d, 0.0)) / t, 1e-5);
          }
        }
      },
      ZV_HESSOPT_BFGS);
}

TEST(LoopHelpers, ActualReductionOverRowsAboveAtAndBelowZero) {
  // One equality row and two inequality rows; I(old) = 2 + 3, I(new) = 0.5 + 1.
  const V rOld{-2.0, -3.0, 4.0}, rNew{0.5, 0.0, -1.0};
  // The result is nu (I(old) - I(new)) - (fNew - fOld) = 10 * 3.5 - 1 = 34. The inequality values
  // 4 and 0 are satisfied and add nothing, while the equality row counts by its absolute value on
  // either side.
  EXPECT_DOUBLE_EQ(actualReduction(10.0, 5.0, 6.0, 1, 2, rOld.data(), rNew.data()), 10.0 * (5.0 - 1.5) - 1.0);
  // With both row counts 0 the arrays are not counted at all, and the rise of f from 5 to 6 is
  // left as a reduction of -1.
  EXPECT_DOUBLE_EQ(actualReduction(10.0, 5.0, 6.0, 0, 0, rOld.data(), rNew.data()), -1.0);
}

// The expected value is -(g'd + d'Hd / 2) + nu (I(r) - I(r + J d)), rebuilt here from a separate
// Hessian product. The first step removes the violation and the second increases it, so the
// penalty part is checked with both signs.
TEST(LoopHelpers, PredictedReductionIsTheModelDecrease) {
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{1.0, 1.0, 1.0}.data()), 0);
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    // (1, 1, 1) violates the linear row 3 - (x0 + x1 + 2 x2) >= 0 by 1.
    EXPECT_DOUBLE_EQ(splitRowInfeasibility(as.rows, as.rowValues), 1.0);
    EXPECT_DOUBLE_EQ(linearRowInfeasibility(ctx, as.rows, as.rowValues), 1.0);
    const double nu = ctx->penaltyParam;
    const StoredHessian h = presolvedHessian(ctx);
    V hd(3), rows(1);
    // Starting from -1, a value that neither outcome gives, the later check proves that the flag
    // was written.
    int32_t feasible = -1;
    double pred = 0.0;
    // Back onto the plane of the constraint: feasible linearisation.
    const V back{-1.0 / 6.0, -1.0 / 6.0, -2.0 / 6.0};
    // The row gradient is (-1, -1, -2), so this step changes the row by 1/6 + 1/6 + 4/6 = 1, from
    // -1 to 0. The violation falls from 1 to 0, which gives the term nu * 1.0 below.
    ASSERT_EQ(predictedReduction(ctx, as, nu, 3, back.data(), as.gradient, h, as.rowValues, &pred, hd.data(),
                                 rows.data(), &feasible),
              0);
    const V hb = steptest::hessianTimes(ctx, as, back);
    const double q = steptest::dot(steptest::point(as.gradient, 3), back) + 0.5 * steptest::dot(back, hb);
    EXPECT_NEAR(pred, -q + nu * 1.0, 1e-12);
    EXPECT_EQ(feasible, 1);
    // Further out: the model rises, pred keeps its floor unless the LP was skipped.
    const V out{1.0, 1.0, 2.0};
    // Along (1, 1, 2) the row changes by -(1 + 1 + 4) = -6, from -1 to -7, so the penalty part is
    // nu (1 - 7). With skipLp 0 the negative result is replaced by the machine epsilon, a tiny
    // positive number. With skipLp 1 the negative value comes through unchanged.
    for (int skip : {0, 1}) {
      as.skipLp = skip;
      ASSERT_EQ(predictedReduction(ctx, as, nu, 3, out.data(), as.gradient, h, as.rowValues, &pred, hd.data(),
                                   rows.data(), &feasible),
                0);
      const V ho = steptest::hessianTimes(ctx, as, out);
      const double qo = steptest::dot(steptest::point(as.gradient, 3), out) + 0.5 * steptest::dot(out, ho);
      if (skip == 0) {
        EXPECT_EQ(pred, 2.220446049250313e-16);
      } else {
        EXPECT_NEAR(pred, -qo + nu * (1.0 - 7.0), 1e-12);
      }
      EXPECT_EQ(feasible, 0);
    }
  });
}

TEST(LoopHelpers, RowViolationsAtTheEqpStep) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        // Both rows of HS071 are nonlinear.
        EXPECT_EQ(linearRowInfeasibility(ctx, as.rows, V{-3.0, -3.0}.data()), 0.0);
        // Both sets are emptied first because rows in the working set are passed over. A row left
        // in it would lower the count of 2 expected below.
        steptest::setWorkingSet(ctx, as, {}, {});
        const std::vector<V> jac = steptest::denseRowJacobian(ctx, as);
        // At (1, 5, 5, 1) the rows are 12 and 0; a step along -grad of the
        // product row leaves the product row violated and the equality too.
        const V down{-0.01, -0.002, -0.002, -0.01};
        const V cauchyRows{0.5, 0.0};
        const int32_t count = eqpRowViolations(ctx, down.data(), down.data(), cauchyRows.data());
        // The linearised rows after the step are 12 - 0.08 = 11.92 for the equality and 0 - 0.52 =
        // -0.52 for the product row. The largest violation is therefore the equality's 11.92,
        // taken as an absolute value, while the product row counts with its sign turned.
        const double eq = as.rowValues[0] + steptest::dot(jac[0], down);
        const double prod = as.rowValues[1] + steptest::dot(jac[1], down);
        ASSERT_LT(prod, -as.activeTol);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(as.eqpRowViolated[0], 1);
        EXPECT_EQ(as.eqpRowViolated[1], 1);
        EXPECT_DOUBLE_EQ(as.eqpRowViolationMax, std::max(std::fabs(eq), -prod));
        EXPECT_EQ(as.eqpRowStepFraction, 0.0);  // the product row is at 0 at the Cauchy point
        // Rows in the working set are not checked.
        steptest::setWorkingSet(ctx, as, {0, 1}, {});
        EXPECT_EQ(eqpRowViolations(ctx, down.data(), down.data(), cauchyRows.data()), 0);
      },
      ZV_HESSOPT_BFGS);
}

// The accepted point is the trial point as it stands; the correction enters only the step norms.
// Step plus correction is (0.5, 4, 0), hence the 2-norm sqrt(0.25 + 16) and the largest component
// 4.
TEST(LoopHelpers, AcceptTrialPointAddsTheCorrection) {
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &as) {
    const V trial{1.0, 2.0, 2.0}, step{0.5, 0.5, 0.5}, soc{0.0, 3.5, -0.5};
    std::copy(trial.begin(), trial.end(), as.xTrial);
    std::copy(step.begin(), step.end(), as.step);
    std::copy(soc.begin(), soc.end(), as.socStep);
    as.rowValuesTrial[0] = -4.0;
    as.fTrial = 7.0;
    as.infeasTrial = 4.0;
    as.stepKind = 3;
    as.trialPending = as.restarted = 1;
    as.stepAccepted = 0;
    // With a largest multiplier of 0 the penalty of 1e3 counts as too large. As it also equals
    // penaltyAtStart, the count goes on from 2 to 3.
    as.maxMultiplier = 0.0;
    as.largePenaltyCount = 2;
    ctx->penaltyParam = as.penaltyAtStart = 1e3;  // large, not raised in this iteration
    acceptTrialPoint(ctx);
    EXPECT_EQ(steptest::point(as.x, 3), trial);
    EXPECT_EQ(as.rowValues[0], -4.0);
    EXPECT_EQ(as.fCurrent, 7.0);
    EXPECT_EQ(as.savedObjective, 7.0);
    EXPECT_EQ(as.infeasCurrent, 4.0);
    EXPECT_DOUBLE_EQ(as.xNorm, 3.0);
    EXPECT_DOUBLE_EQ(as.stepNorm, std::sqrt(0.25 + 16.0));
    EXPECT_DOUBLE_EQ(as.stepNormInf, 4.0);
    EXPECT_EQ(as.largePenaltyCount, 3);
    EXPECT_EQ(as.stepAccepted, 1);
    EXPECT_EQ(as.trialPending, 0);
    EXPECT_EQ(as.restarted, 0);
    // A penalty raised in this iteration starts the count again.
    ctx->penaltyParam = 2e3;
    // The penalty 2e3 now differs from penaltyAtStart, so the old count of 3 is dropped and this
    // acceptance is counted as the first: 1, not 4.
    as.stepKind = 1;
    acceptTrialPoint(ctx);
    EXPECT_EQ(as.largePenaltyCount, 1);
  });
}

TEST(LoopHelpers, RestartResetsPenaltyAndRadii) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        // These values are read before anything is spoiled, since the restart has to bring back
        // exactly them. Reading them after the assignments below would compare the spoiled values
        // with themselves.
        const double trust = as.trustRadius, lp = as.lpRadius, nu = ctx->penaltyParam;
        const int32_t restarts = ctx->restartCount;
        as.trustRadius = as.lpRadius = 1e-3;
        as.integerRadius = 0.0;
        ctx->penaltyParam = 1e6;
        ctx->itersSinceRestart = 9;
        as.penaltyRaiseCount = as.largePenaltyCount = 4;
        activeSetRestart(ctx);
        EXPECT_EQ(ctx->restartCount, restarts + 1);
        EXPECT_EQ(as.restarted, 1);
        EXPECT_EQ(ctx->itersSinceRestart, 0);
        EXPECT_EQ(ctx->penaltyParam, nu);
        EXPECT_EQ(as.trustRadius, trust);
        EXPECT_EQ(as.lpRadius, lp);
        EXPECT_EQ(as.penaltyRaiseCount + as.largePenaltyCount, 0);
        // resetTrustRadii is also checked by itself. It restores the trust radius and sets both
        // integer radii to its floor, so that integer steps are bounded by a whole number.
        as.trustRadius = 1e-3;
        resetTrustRadii(ctx);
        EXPECT_EQ(as.trustRadius, trust);
        EXPECT_EQ(as.integerRadius, std::floor(trust));
        EXPECT_EQ(as.prevIntegerRadius, std::floor(trust));
      },
      ZV_HESSOPT_BFGS);
}

// Reached through the user pointer of the callback: the test sets the code to return, and the
// routine records its calls. x is a copy, so the point can still be compared once the solve is
// over.
struct NewPointHost {
  int code = 0;
  int calls = 0;
  V x;
};

int newPointRoutine(ZV_context_ptr, const double *x, const double *, void *user) {
  NewPointHost &h = *static_cast<NewPointHost *>(user);
  ++h.calls;
  // Three entries are copied, the number of HS035 variables, so this routine fits only models of
  // that size.
  h.x.assign(x, x + 3);
  return h.code;
}

// A host routine that asks to stop or fails ends the solve whatever the
// newpoint option is.
TEST(LoopHelpers, NewPointRoutineCanStopTheSolve) {
  struct Case {
    int routineCode;
    int stop;
    int32_t returnCode;
  };
  // Code 0 lets the solve go on. The user's stop code -504 is passed on unchanged, while the other
  // negative code, -3, is turned into the callback error -500.
  const Case cases[] = {{0, 0, 0}, {-504, 1, -504}, {-3, 1, -500}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.routineCode);
    zvtest::ContextFixture zc;
    zvtest::buildHs035(zc.get());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{0.5, 0.25, 1.0}.data()), 0);
    NewPointHost host;
    host.code = c.routineCode;
    ASSERT_EQ(ZV_set_newpt_callback(zc.get(), newPointRoutine, &host), 0);
    steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &) {
      ctx->returnCode = 0;
      EXPECT_EQ(activeSetNewPoint(ctx), c.stop);
      EXPECT_EQ(ctx->returnCode, c.returnCode);
      EXPECT_EQ(ctx->solveState, c.stop != 0 ? SOLVE_STATE_DONE : SOLVE_STATE_NEWPOINT);
      // With routine code 0 the state is still NEWPOINT here. Setting it to DONE brings that case
      // to the same end state as the two that stop.
      ctx->solveState = SOLVE_STATE_DONE;
    });
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.x, (V{0.5, 0.25, 1.0}));
  }
}

}  // namespace
