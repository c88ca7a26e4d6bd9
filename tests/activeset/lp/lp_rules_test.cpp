// The rules of the LP step that need no LP solve: step-column bounds, the
// radius updates after a trial step, the SQP backtracking factor, the
// penalty update and the Clp path's codes and limits.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "activeset/active_set_state.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/lp/lp_step.h"
#include "activeset/trust_region.h"
#include "linalg/timers.h"
#include "lp/clp_lp_path.h"
#include "lp/clp_solve.h"
#include "lp/lp_subproblem.h"
#include "presolve/problem/classify.h"
#include "support/test_support.h"
#include "zorvan_params.h"

namespace {

// Bound kinds lent to a context for one computation of step bounds.
struct StepBoundCase {
  const char *name;
  int32_t kind;
  // The variable's bounds, the current point and the radius of the box. The expected bounds
  // further down are for the step, so they are measured from x, except in the LP cases.
  double lo, up, x, radius;
  int isLp, sqpStep, lpSolver;
  double lower, upper;
};

TEST(LpStepBounds, BoxMeetsShiftedBoundsPerCase) {
  // In general the step lies in [max(lo - x, -radius), min(up - x, radius)]; for x = 4 in [1, 9]
  // that is [-3, 5]. A point 3 below its lower bound with radius 2 needs more than the box allows,
  // so both bounds become 3. An SQP step ignores the radius: x = 1 in [-3, 5] gives [-4, 4]. For
  // an LP problem the variable bounds are taken without a shift.
  const StepBoundCase cases[] = {
      {"box inside the bounds", BOUND_RANGE, -3.0, 5.0, 0.0, 2.0, 0, 0, 1, -2.0, 2.0},
      {"bounds inside the box", BOUND_RANGE, -3.0, 5.0, 0.0, 10.0, 0, 0, 1, -3.0, 5.0},
      {"shifted by the point", BOUND_RANGE, 1.0, 9.0, 4.0, 10.0, 0, 0, 1, -3.0, 5.0},
      {"point below its lower bound", BOUND_RANGE, 3.0, 5.0, 0.0, 2.0, 0, 0, 1, 3.0, 3.0},
      {"free column for Clp", BOUND_FREE, -DBL_MAX, DBL_MAX, 0.0, 1e100, 0, 0, 1, -9.99e14, 9.99e14},
      {"free column for CPLEX", BOUND_FREE, -DBL_MAX, DBL_MAX, 0.0, 1e100, 0, 0, 2, -1e100, 1e100},
      {"LP problem: the variable bounds", BOUND_LOWER, 2.0, DBL_MAX, 7.0, 1.0, 1, 0, 1, 2.0, DBL_MAX},
      {"LP problem for CPLEX", BOUND_UPPER, -DBL_MAX, 4.0, 7.0, 1.0, 1, 0, 2, -1e20, 4.0},
      {"SQP step: no box", BOUND_RANGE, -3.0, 5.0, 1.0, 0.5, 0, 1, 1, -4.0, 4.0},
  };
  for (const StepBoundCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    ActiveSetState *as = ensureActiveSetState(zc.get());
    // One penalised inequality row adds one elastic column behind the single step column, which is
    // why the bound arrays have two entries.
    as->lpPenaltyMode = 1;
    as->nEqPenalized = 0;
    as->nIneqPenalized = 1;
    int32_t kind = c.kind;
    // The context only borrows the address of a local variable. The pointer is cleared after the
    // call, so that the context does not keep it when it is destroyed.
    zc->pre_xBoundKind = &kind;
    zc->pre_isLinear = c.isLp;
    double lower[2] = {0, 0}, upper[2] = {0, 0};
    setLpStepBounds(zc.get(), 1, 1, 0, 1, &c.x, c.radius, &c.lo, &c.up, nullptr, lower, upper, c.lpSolver, 1,
                    c.sqpStep);
    zc->pre_xBoundKind = nullptr;
    EXPECT_DOUBLE_EQ(lower[0], c.lower);
    EXPECT_DOUBLE_EQ(upper[0], c.upper);
    // The elastic column.
    EXPECT_EQ(lower[1], 0.0);
    // Each solver has its own infinity: DBL_MAX for solver 1, Clp, and 1e20 for solver 2, CPLEX.
    EXPECT_EQ(upper[1], c.lpSolver == 1 ? DBL_MAX : 1e20);
  }
}

// The step data and old radii are inputs, and the two fields ending in Out are the expected radii.
// Each row is chosen so that one rule decides the result.
struct RadiusCase {
  const char *name;
  int32_t accepted, sqpIteration, misqp;
  double ratio, stepNorm, stepNormInf, cauchyNorm, cauchyAlpha;
  double lpRadius, trustRadius;
  double lpRadiusOut, trustRadiusOut;
};

TEST(TrustRegionUpdate, RadiiAfterRejectionAndAcceptance) {
  // A rejection sets the trust radius to half the smaller of step and old radius: min(30, 10) / 2
  // = 5. After an acceptance a very good ratio allows 7 times the step, 7 * 0.5 = 3.5, and a poor
  // ratio leaves the radius. The LP radius follows 1.2 times the step, 1.2 * 0.5 = 0.6, but does
  // not grow when the Cauchy step was cut back.
  const RadiusCase cases[] = {
      {"rejected, short step", 0, 0, 0, 0.0, 4.0, 4.0, 0.0, 1.0, 100.0, 10.0, 10.0, 2.0},
      {"rejected, long step", 0, 0, 0, 0.0, 30.0, 30.0, 0.0, 1.0, 100.0, 10.0, 15.0, 5.0},
      {"accepted, very good", 1, 0, 0, 0.95, 0.5, 0.5, 0.5, 1.0, 1.0, 1.0, 0.6, 3.5},
      {"accepted, good", 1, 0, 0, 0.5, 0.5, 0.5, 0.5, 1.0, 1.0, 1.0, 0.6, 1.0},
      {"accepted, poor", 1, 0, 0, 0.1, 0.5, 0.5, 0.5, 1.0, 1.0, 1.0, 0.6, 1.0},
      {"accepted SQP step", 1, 1, 0, 0.1, 1.0, 1.0, 1.0, 1.0, 1.0, 100.0, 1.2, 2.0},
      {"LP radius: rejected, tiny step", 0, 0, 0, 0.0, 0.01, 0.01, 0.0, 1.0, 1.0, 1.0, 0.1, 0.005},
      {"LP radius: rejected", 0, 0, 0, 0.0, 1.5, 1.5, 0.0, 1.0, 1.0, 1.0, 0.75, 0.5},
      {"LP radius: long steps grow at most 7 R", 1, 0, 0, 0.1, 10.0, 10.0, 10.0, 1.0, 1.0, 1.0, 7.0, 1.0},
      {"LP radius: Cauchy step cut back", 1, 0, 0, 0.1, 10.0, 10.0, 10.0, 0.5, 1.0, 1.0, 1.0, 1.0},
  };
  for (const RadiusCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    ActiveSetState *as = ensureActiveSetState(zc.get());
    // This flag is read from the state, while the other data of the step are passed in the struct.
    // With it set, the poor ratio 0.1 no longer keeps the radius of 100: it becomes 2 * 1 = 2.
    as->sqpIteration = c.sqpIteration;
    TrustRegionStep step;
    step.accepted = c.accepted;
    step.ratio = c.ratio;
    step.stepNorm = c.stepNorm;
    step.stepNormInf = c.stepNormInf;
    step.cauchyStepNorm = c.cauchyNorm;
    step.cauchyAlpha = c.cauchyAlpha;
    double lpRadius = c.lpRadius, trustRadius = c.trustRadius, integerRadius = 5.0;
    updateTrustRegion(zc.get(), step, &lpRadius, &trustRadius, &integerRadius);
    EXPECT_DOUBLE_EQ(lpRadius, c.lpRadiusOut);
    EXPECT_DOUBLE_EQ(trustRadius, c.trustRadiusOut);
    EXPECT_EQ(integerRadius, 5.0);  // outside MISQP mode
  }
}

TEST(TrustRegionUpdate, MisqpIntegerRadiusAndBadCode) {
  zvtest::ContextFixture zc;
  ActiveSetState *as = ensureActiveSetState(zc.get());
  as->misqpMode = 1;
  TrustRegionStep step;
  // The two norms differ on purpose. The trust radius 1.5 is half of 3, so the result shows that
  // the largest component is used in this mode; half of 9 would give 4.5.
  step.stepNorm = 9.0;
  step.stepNormInf = 3.0;  // the MISQP step norm
  step.maxIntegerStep = 3.0;
  double lpRadius = 1.0, trustRadius = 10.0, integerRadius = 5.0;
  updateTrustRegion(zc.get(), step, &lpRadius, &trustRadius, &integerRadius);
  EXPECT_EQ(integerRadius, 1.0);  // floor(1.5)
  EXPECT_DOUBLE_EQ(trustRadius, 1.5);
  // Another acceptance code leaves both radii; with debug 1 it says so.
  as->misqpMode = 0;
  zc->options.debug = ZV_DEBUG_PROBLEM;
  zc->options.outlev = 1;
  zvtest::OutputCapture out(zc.get());
  step.accepted = 7;
  step.cauchyStepNorm = 0.5;
  updateTrustRegion(zc.get(), step, &lpRadius, &trustRadius, &integerRadius);
  EXPECT_DOUBLE_EQ(trustRadius, 1.5);
  EXPECT_DOUBLE_EQ(lpRadius, 3.6);  // min(max(1.2 * 3, 0.1), 7) as after an acceptance
  EXPECT_EQ(out.text(), "Bad value for stepAccept\n");
}

// The calls share their state: trial, factor, prevAlpha and prevMerit are written by one call and
// read by the next. The order of the calls therefore matters, and trial has to be set to 0 where a
// new search begins.
TEST(SqpBacktrack, FirstCutFollowsTheTrustRadiusThenHalves) {
  double prevMerit = 0.0, prevAlpha = 0.0, slot = 0.0, factor = 0.0, alpha = 1.0;
  int32_t trial = 0;
  sqpBacktrackStep(ZV_LINESEARCH_BACKTRACK, 1, &prevMerit, &prevAlpha, &slot, 1.0, 4.0, -1.0, 0.0, 2.0, &trial,
                   &factor, &alpha);
  EXPECT_EQ(trial, 1);
  // The first cut is trust radius over step length, 1 / 4, which brings the shortened step onto
  // the trust region. The call also stores the step length 1 and the merit 2 it started from, for
  // later interpolation.
  EXPECT_DOUBLE_EQ(factor, 0.25);
  EXPECT_DOUBLE_EQ(alpha, 0.25);
  EXPECT_DOUBLE_EQ(prevAlpha, 1.0);
  EXPECT_DOUBLE_EQ(prevMerit, 2.0);
  sqpBacktrackStep(ZV_LINESEARCH_BACKTRACK, 1, &prevMerit, &prevAlpha, &slot, 1.0, 4.0, -1.0, 0.0, 1.0, &trial,
                   &factor, &alpha);
  // A later trial halves alpha, from 0.25 to 0.125, while factor keeps the value of the first cut.
  EXPECT_DOUBLE_EQ(alpha, 0.125);
  EXPECT_DOUBLE_EQ(factor, 0.25);
  // After a non-SLQP step the first cut is one half.
  alpha = 1.0;
  trial = 0;
  sqpBacktrackStep(ZV_LINESEARCH_BACKTRACK, 2, &prevMerit, &prevAlpha, &slot, 1.0, 4.0, -1.0, 0.0, 2.0, &trial,
                   &factor, &alpha);
  EXPECT_DOUBLE_EQ(alpha, 0.5);
  // Interpolation: phi(a) = 1 - a + 2 a^2 has its minimiser at 0.25 of a = 1.
  alpha = 1.0;
  // The earlier trial must lie on the same curve: phi(2) = 1 - 2 + 8 = 7. With phi(0) = 1, slope
  // -1 and phi(1) = 2 the data describe an exact quadratic, so the fit has to find its minimiser,
  // 1 / (2 * 2) = 0.25.
  prevAlpha = 2.0;
  prevMerit = 7.0;
  sqpBacktrackStep(ZV_LINESEARCH_INTERPOLATE, 2, &prevMerit, &prevAlpha, &slot, 1.0, 4.0, -1.0, 1.0, 2.0, &trial,
                   &factor, &alpha);
  EXPECT_NEAR(alpha, 0.25, 1e-12);
}

TEST(PenaltyUpdate, RaisesAndMultiplierReset) {
  struct Case {
    const char *name;
    int32_t flag, raises, large, accepted, feasible;
    double nu, result;
    int changed;
  } cases[] = {
      {"large penalty count", 0, 0, 5, 0, 0, 100.0, 3.600000012, 1},
      {"raise flag", 1, 0, 0, 0, 0, 100.0, 1000.0, 1},
      {"three raise requests", 0, 3, 0, 0, 0, 100.0, 1000.0, 1},
      {"raise capped", 1, 0, 0, 0, 0, 1e20, 1e20, 1},
      {"nothing asked", 0, 2, 4, 0, 0, 100.0, 100.0, 0},
      {"accepted at a feasible point clears the raises", 0, 3, 0, 1, 1, 100.0, 100.0, 0},
      {"accepted at an infeasible point clears the large count", 0, 0, 5, 1, 0, 100.0, 100.0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    ActiveSetState *as = ensureActiveSetState(zc.get());
    as->maxPenalty = 1e20;
    as->maxMultiplier = 3.0;
    as->penaltyRaiseFlag = c.flag;
    as->penaltyRaiseCount = c.raises;
    as->largePenaltyCount = c.large;
    // An accepted step clears one of the two counts before the limits are tested: the raise
    // requests at a feasible point, the large-penalty count at an infeasible one. This is why 3
    // and 5 have no effect in the last two cases.
    as->stepAccepted = c.accepted;
    zc->penaltyParam = c.nu;
    EXPECT_EQ(updatePenaltyParameter(zc.get(), c.feasible), c.changed);
    EXPECT_DOUBLE_EQ(zc->penaltyParam, c.result);
    if (c.changed != 0) {
      EXPECT_EQ(as->penaltyRaiseCount, 0);
      EXPECT_EQ(as->largePenaltyCount, 0);
      // Only the reset to the multipliers counts as a decrease, so this is 1 in the first case and
      // 0 after a raise.
      EXPECT_EQ(as->penaltyDecreases, c.large >= 5 && c.flag == 0 && c.raises < 3 ? 1 : 0);
    }
  }
}

TEST(ClpLpPath, StatusAndBasisMaps) {
  // The index is Clp's status code. Codes 4 and 5, and the -1 tested below, all count as a failed
  // solve, so no unusual end can pass for an optimal one.
  const int32_t statuses[] = {LP_STATUS_OPTIMAL, LP_STATUS_INFEASIBLE, LP_STATUS_UNBOUNDED, LP_STATUS_LIMIT,
                              LP_STATUS_FAILED, LP_STATUS_FAILED};
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(lpStatusFromClp(s), statuses[s]) << s;
  EXPECT_EQ(lpStatusFromClp(-1), LP_STATUS_FAILED);
  struct Basis {
    int clp;
    int32_t column, row;
  } basis[] = {{CLP_STATUS_FREE, 3, 3},     {CLP_STATUS_BASIC, 3, 3},      {CLP_STATUS_AT_UPPER, 1, 0},
               {CLP_STATUS_AT_LOWER, 0, 0}, {CLP_STATUS_SUPERBASIC, 2, 3}, {CLP_STATUS_FIXED, 0, 0}};
  for (const Basis &b : basis) {
    EXPECT_EQ(lpColumnStatusFromClp(b.clp), b.column) << b.clp;
    EXPECT_EQ(lpRowStatusFromClp(b.clp), b.row) << b.clp;
  }
  EXPECT_EQ(clpCodeFromLpStatus(LP_BASIS_AT_LOWER), CLP_STATUS_AT_LOWER);
  EXPECT_EQ(clpCodeFromLpStatus(LP_BASIS_AT_UPPER), CLP_STATUS_AT_UPPER);
  EXPECT_EQ(clpCodeFromLpStatus(LP_BASIS_BASIC), CLP_STATUS_BASIC);
  // The way back has no Clp code for superbasic and says so with -1, so a caller has to handle
  // that value before giving a basis to Clp.
  EXPECT_EQ(clpCodeFromLpStatus(LP_BASIS_SUPERBASIC), -1);
}

TEST(ClpLpPath, IterationAndTimeLimits) {
  zvtest::ContextFixture zc;
  // The default limit is ten times the size but at least 1000: 50 gives 1000 and 500 gives 5000.
  // An iteration limit set by the user replaces it, even one as small as 7.
  EXPECT_EQ(clpLpIterationLimit(zc.get(), 50), 1000);
  EXPECT_EQ(clpLpIterationLimit(zc.get(), 500), 5000);
  zc->options.simplex_maxit = 7;
  EXPECT_EQ(clpLpIterationLimit(zc.get(), 500), 7);
  zc->options.maxtime = 1e-9;
  // The time left has a floor of 0.01 seconds, so Clp is not handed a limit of zero or less when
  // the time is used up.
  EXPECT_DOUBLE_EQ(clpLpSecondsLeft(zc.get()), 0.01);
  ASSERT_NE(zc->timers, nullptr);
  timerStart(zc->timers, 0);
  zc->options.maxtime = 30.0;
  zc->options.maxtime_real = 20.0;
  // The smaller of the two limits, 20 rather than 30, decides. The tolerance of one second leaves
  // room for the time that has passed since the timer was started.
  EXPECT_NEAR(clpLpSecondsLeft(zc.get()), 20.0, 1.0);
}

}  // namespace

namespace {

TEST(TrustRegionUpdate, EndOfIterationResetsTheReferencePoint) {
  struct Case {
    // skipLp starts at 1 and is cleared at the end of the iteration, except in a crossover limited
    // to one iteration. The run of full steps is reset and the reference point moves to x in all
    // three cases.
    int32_t crossover, maxCrossIt, skipLp;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {1, 2, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.crossover << " " << c.maxCrossIt);
    zvtest::ContextFixture zc;
    ActiveSetState *as = ensureActiveSetState(zc.get());
    std::vector<double> x{1.0, -2.0}, xStart{0.0, 0.0};
    zc->pre_n = 2;
    as->x = x.data();
    as->xStart = xStart.data();
    as->skipLp = 1;
    as->fullStepRun = 4;
    zc->crossoverMode = c.crossover;
    zc->options.bar_maxcrossit = c.maxCrossIt;
    updateRadiusAfterFullSteps(zc.get());
    EXPECT_EQ(as->skipLp, c.skipLp);
    EXPECT_EQ(as->fullStepRun, 0);
    EXPECT_EQ(xStart, x);
    // The vectors belong to the test and the state only points at them. The pointers and the size
    // are cleared before the context is destroyed, so that it holds nothing it does not own.
    as->x = as->xStart = nullptr;
    zc->pre_n = 0;
  }
}

}  // namespace
