// Termination tests, the optimality check and the progress monitor on
// barrier states of real solves: small steps, infeasible stationary points,
// the time limit, the filter and evaluations failing at a restored point.
#include "interior/termination/barrier_termination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "interior/termination/barrier_optimality_check.h"
#include "interior/termination/barrier_progress_monitor.h"
#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/barrier_state_fixture.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

// Large enough that the constraint violation of the example model counts as feasible.
constexpr double kLoose = 1e10;

// The state after an accepted step of the first iteration, feasible within
// loose tolerances, with a negligible step.
void acceptedTinyStep(ZV_context *z, BarrierState *bs) {
  z->resolvedFeastol = z->resolvedFeastolAbs = kLoose;
  z->nIters = 1;
  bs->runIterCount = 1;
  // 1 is the result of an accepted step. Tests of a rejected step overwrite stepResult with 2
  // after this call, so the order of the two matters.
  bs->stepResult = bs->prevStepResult = 1;
  bs->stepCount = bs->acceptedCount = 1;
  // A zero direction is negligible whatever the size of the iterate.
  std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
}

// Each call builds its own context, so tolerances, limits and options changed in body do not reach
// the next case of a loop.
void onExample(const std::function<void(ZV_context *, BarrierState *)> &body) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  zvtest::onBarrierState(zc.get(), body);
}

// The expected values follow max(3e-16, min(1e-8, muPrev / 10)): muPrev = 0.5 gives 0.05, capped
// to 1e-8; muPrev = 1e-8 gives 1e-9; muPrev = 1e-20 gives 1e-21, raised to 3e-16.
struct MuResetCase {
  std::string name;
  double mu, muPrev;
  int32_t stepResult;
  double expectedMu;
};

TEST(BarrierTermination, TinyStepWithSlacksResetsMuAndGoesOn) {
  const std::vector<MuResetCase> cases = {
      {"capped at 1e-8", 0.5, 0.5, 1, 1e-8},
      {"a tenth of the previous mu", 1e-3, 1e-8, 1, 1e-9},
      {"never below the floor", 1e-3, 1e-20, 1, 3e-16},
      {"after a rejected step", 0.5, 0.5, 2, 1e-8},
  };
  for (const MuResetCase &c : cases) {
    SCOPED_TRACE(c.name);
    onExample([&](ZV_context *z, BarrierState *bs) {
      // The reset of mu is expected for a problem with slacks, so the example must have at least
      // one inequality or bound row.
      ASSERT_GT(bs->numIneqRows + bs->numBoundRows, 0);
      acceptedTinyStep(z, bs);
      z->resolvedOpttol = z->resolvedOpttolAbs = 0.0;  // never optimal
      bs->mu = c.mu;
      bs->muPrev = c.muPrev;
      bs->stepResult = c.stepResult;
      bs->pointRestored = 1;  // a rejected step still runs the check
      z->resolvedBarMurule = 3;
      const int32_t iters = z->nIters;
      EXPECT_EQ(barrierCheckTermination(z), 0);
      EXPECT_EQ(z->terminationFlag, 0);
      EXPECT_DOUBLE_EQ(bs->mu, c.expectedMu);
      // muPrev follows mu, so a further reset would start from the lowered value and not from the
      // old one.
      EXPECT_DOUBLE_EQ(bs->muPrev, c.expectedMu);
      EXPECT_EQ(bs->stepResult, 4);
      EXPECT_EQ(bs->muResetCount, 1);
      EXPECT_EQ(z->resolvedBarMurule, ZV_BAR_MURULE_MONOTONE);
      EXPECT_EQ(bs->muUpdateAllowed, 1);
      EXPECT_EQ(bs->subproblemSolved, 1);
      // The reset counts as an iteration of its own only after a rejected step: nIters goes from 1
      // to 2 there and stays at 1 after an accepted one.
      EXPECT_EQ(z->nIters, iters + (c.stepResult == 1 ? 0 : 1));
    });
  }
}

TEST(BarrierTermination, MuResetReachingTheIterationLimitStops) {
  onExample([](ZV_context *z, BarrierState *bs) {
    acceptedTinyStep(z, bs);
    z->resolvedOpttol = z->resolvedOpttolAbs = 0.0;
    bs->mu = 0.5;
    // The rejected step is what makes the reset raise nIters from 1 to 2 and so meet the limit of
    // 2 set below. With an accepted step the count would stay at 1.
    bs->stepResult = 2;
    bs->pointRestored = 1;
    z->resolvedMaxit = 2;
    EXPECT_EQ(barrierCheckTermination(z), -400);
    EXPECT_EQ(z->nIters, 2);
  });
}

// The check at mu = muMin measures optErr; the second call then sees the
// target just below it, so the tiny step lands within 100 targets.
void nearlyOptimalTinyStep(ZV_context *z, BarrierState *bs) {
  acceptedTinyStep(z, bs);
  bs->mu = bs->muMin;
  // Zero tolerances keep the first check from ending as optimal, as it is run only to measure
  // optErr.
  z->resolvedOpttol = z->resolvedOpttolAbs = 0.0;
  barrierCheckTermination(z);
  // The target is derived from optErr by division, so a zero or unset value would make the setup
  // meaningless.
  ASSERT_GT(bs->optErr, 0.0);
  ASSERT_LT(bs->optErr, DBL_MAX);
  // optErr is now 50 times the target: not optimal, but inside the factor of 100. The relative and
  // the absolute tolerance are set alike so that either one gives the same target.
  z->resolvedOpttol = z->resolvedOpttolAbs = bs->optErr / 50.0;
  // The measuring call may have changed the return code and the step result, so both are put back
  // to those of a fresh accepted step.
  z->returnCode = 0;
  bs->stepResult = 1;
  bs->lastStepType = 1;
}

TEST(BarrierTermination, FeasibleTinyStepNearTheTargetGivesMinus100) {
  onExample([](ZV_context *z, BarrierState *bs) {
    nearlyOptimalTinyStep(z, bs);
    EXPECT_EQ(barrierCheckTermination(z), -100);
    EXPECT_EQ(z->terminationFlag, 0);
    // Far from the target the same step gives -101 after xtol_iters small
    // steps, else -102.
    z->resolvedOpttol = z->resolvedOpttolAbs = bs->optErr / 1000.0;
    for (const auto &c : std::vector<std::pair<int, int>>{{1, -101}, {1000, -102}}) {
      // A limit of 1 is already reached by the small steps taken so far, while 1000 is not.
      z->options.xtol_iters = c.first;
      z->returnCode = 0;
      bs->stepResult = 1;
      EXPECT_EQ(barrierCheckTermination(z), c.second) << c.first;
    }
  });
}

TEST(BarrierTermination, TimeLimitOverridesAMinus100OfTheSameCall) {
  onExample([](ZV_context *z, BarrierState *bs) {
    nearlyOptimalTinyStep(z, bs);
    // Any elapsed time exceeds a limit of zero. Without this line the same state returns -100, as
    // the test above shows.
    z->options.maxtime_real = 0.0;
    EXPECT_EQ(barrierCheckTermination(z), -401);
  });
}

TEST(BarrierTermination, TinyDirectStepRestoresTheSavedPointAndGoesOn) {
  onExample([](ZV_context *z, BarrierState *bs) {
    nearlyOptimalTinyStep(z, bs);
    // The step type is the only difference from the state that returns -100. With type 2 the check
    // goes back to the saved point instead of stopping.
    bs->lastStepType = 2;
    EXPECT_EQ(barrierCheckTermination(z), 0);
    EXPECT_EQ(bs->stepResult, 5);
    EXPECT_EQ(bs->lastStepType, 5);
    EXPECT_EQ(bs->pointRestored, 1);
  });
}

TEST(BarrierTermination, InfeasibleStationaryPointStopsAtTheSecondDetection) {
  onExample([](ZV_context *z, BarrierState *bs) {
    z->resolvedOpttol = z->resolvedOpttolAbs = 0.0;
    z->resolvedFeastol = z->resolvedFeastolAbs = 1e-12;
    // The constraint value is changed in place, so the violation of 3 exists without solving
    // another model.
    z->app_c[0] += 3.0;  // the equality row is violated
    z->nIters = 1;
    bs->runIterCount = 1;
    bs->stepResult = 1;
    // Ones keep the step from counting as tiny, which leaves the stop to the infeasibility test.
    std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 1.0);
    std::fill(bs->jacRowNorms, bs->jacRowNorms + bs->numDual, 1e12);
    bs->conResid[0] = 1.0;
    bs->conResidNorm = 1.0;
    bs->stepNorm = 0.0;
    // The first detection is only counted and the run goes on. The unchanged state is then
    // detected again by the second call, which returns -200.
    EXPECT_EQ(barrierCheckTermination(z), 0);
    EXPECT_EQ(bs->isFeasible, 0);
    EXPECT_EQ(bs->term.infeasStationaryCount, 1);
    EXPECT_EQ(barrierCheckTermination(z), -200);
  });
}

// Each case exceeds just one limit. The code is -400 or -402 at a feasible point and ten lower,
// -410 or -412, at an infeasible one.
TEST(BarrierTermination, IterationAndEvaluationLimitsFollowFeasibility) {
  struct LimitCase {
    bool feasible, evals;
    int expected;
  };
  for (const LimitCase &c : std::vector<LimitCase>{
           {true, false, -400}, {false, false, -410}, {true, true, -402}, {false, true, -412}}) {
    SCOPED_TRACE(c.expected);
    onExample([&](ZV_context *z, BarrierState *bs) {
      z->resolvedOpttol = z->resolvedOpttolAbs = 0.0;
      const double tol = c.feasible ? kLoose : 0.0;
      z->resolvedFeastol = z->resolvedFeastolAbs = tol;
      if (!c.feasible) z->app_c[0] += 3.0;
      z->nIters = 1;
      bs->runIterCount = 1;
      bs->stepResult = 1;
      std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 1.0);
      // The shifted equality row could also count as an infeasible stationary point, and this high
      // count keeps that stop from coming before the limit under test.
      z->options.infeastol_iters = 1000;
      if (c.evals) {
        z->options.maxfevals = 1;
        z->nFCEvals = 5;
      } else {
        z->resolvedMaxit = 1;
      }
      EXPECT_EQ(barrierCheckTermination(z), c.expected);
    });
  }
}

TEST(BarrierProgressMonitor, FullFilterOverwritesPositionZeroAndStaysFull) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_BAR_GLOBALIZE, ZV_BAR_GLOBALIZE_FILTER), 0);
  zvtest::onBarrierState(zc.get(), [](ZV_context *z, BarrierState *bs) {
    ASSERT_NE(bs->filterObj, nullptr);
    ASSERT_GE(bs->filterCapacity, 2);
    // With room for two pairs the third one offered already overflows. The capacity is only
    // lowered, so the arrays allocated for the larger one still suffice.
    bs->filterCapacity = 2;
    auto offer = [&](int32_t runIter, double f, double theta) {
      bs->runIterCount = runIter;
      bs->objEvalValue = f;
      bs->term.feasErrPresolved = theta;
      bs->optErr = 0.0;
      barrierProgressMonitor(z);
    };
    // The pairs (1, 3), (2, 2) and (3, 1) trade objective against infeasibility, so none dominates
    // another. The third finds no room and replaces (1, 3) at position 0, leaving (2, 2) at
    // position 1.
    offer(0, 1.0, 3.0);
    offer(2, 2.0, 2.0);
    EXPECT_EQ(bs->filterSize, 2);
    offer(3, 3.0, 1.0);
    EXPECT_EQ(bs->filterSize, 2);
    EXPECT_EQ(bs->filterObj[0], 3.0);
    EXPECT_EQ(bs->filterInfeas[0], 1.0);
    EXPECT_EQ(bs->filterObj[1], 2.0);
    EXPECT_EQ(bs->filterRejectCount, 0);
    // A dominated point is rejected and not stored; one better in both
    // drops every pair it beats.
    offer(4, 4.0, 2.0);
    // (4, 2) is worse than the stored (3, 1) in both values, so it only raises the reject count.
    EXPECT_EQ(bs->filterRejectCount, 1);
    EXPECT_EQ(bs->filterSize, 2);
    offer(5, 0.5, 0.5);
    // (0.5, 0.5) beats both (3, 1) and (2, 2), so it remains alone at position 0, and accepting it
    // clears the reject count.
    EXPECT_EQ(bs->filterSize, 1);
    EXPECT_EQ(bs->filterObj[0], 0.5);
    EXPECT_EQ(bs->filterRejectCount, 0);
  });
}

TEST(BarrierProgressMonitor, KktMonitorReportsNoStallInTheFirstTenIterations) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_BAR_GLOBALIZE, ZV_BAR_GLOBALIZE_KKT), 0);
  zvtest::onBarrierState(zc.get(), [](ZV_context *z, BarrierState *bs) {
    bs->measures.feasScale = bs->measures.optScale = 1.0;
    bs->runIterCount = 0;
    bs->feasErr = 1.0;
    // The call at iteration 0 gives the monitor a starting measure with feasErr = 1, before the
    // growth in the loop.
    barrierProgressMonitor(z);
    for (int32_t it = 1; it <= 12; ++it) {
      z->nIters = bs->runIterCount = it;
      bs->feasErr = 1.0 + it;  // the measure grows every iteration
      barrierProgressMonitor(z);
      EXPECT_EQ(bs->globStall, it < 10 ? 0 : 1) << it;
    }
    // Iterations 10, 11 and 12 each report a stall, which makes three stalls but a single episode
    // because they follow one another.
    EXPECT_EQ(bs->globStallCount, 3);
    EXPECT_EQ(bs->term.stallEpisodes, 1);
  });
}

// min x0^2 + x1^2 s.t. x0 >= 0.5 through a callback that fails while failNow is set.
bool failNow = false;

int failingFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  // The failure is returned before any result is written, so the caller gets no new objective
  // value.
  if (failNow) return -502;
  *rs->obj = rq->x[0] * rq->x[0] + rq->x[1] * rq->x[1];
  return 0;
}

int failingGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  if (failNow) return -502;
  rs->objGrad[0] = 2 * rq->x[0];
  rs->objGrad[1] = 2 * rq->x[1];
  return 0;
}

TEST(BarrierOptimalityCheck, FailedEvaluationAtTheRestoredPointKeepsItsCode) {
  ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 0, 0.5), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), std::vector<double>{2.0, 1.0}.data()), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, failingFc, &cb), 0);
  const int vars[] = {0, 1};
  ASSERT_EQ(ZV_set_cb_grad(zc.get(), cb, 2, vars, 0, nullptr, nullptr, failingGa), 0);
  // The callback supplies values and gradients only, so the Hessian has to be approximated.
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_HESSOPT, ZV_HESSOPT_BFGS), 0);
  zvtest::onBarrierState(zc.get(), [](ZV_context *z, BarrierState *bs) {
    z->resolvedOpttol = z->resolvedOpttolAbs = 0.0;
    barrierOptimalityCheck(z, 1e-6, 0.0);  // saves the iterate
    ASSERT_EQ(z->terminationFlag, 0);
    z->nIters = 1;
    // A refinement counts as started, so the next check can return to the iterate saved above and
    // has to evaluate there.
    bs->refineCount = 1;
    failNow = true;
    barrierOptimalityCheck(z, 1e-6, 0.0);
    // The switch is global and the rest of the solve uses the same callbacks, so it must be
    // cleared before the slot goes on.
    failNow = false;
    EXPECT_EQ(z->terminationFlag, 1);
    EXPECT_LT(z->returnCode, 0);
    z->returnCode = 0;  // the slot finishes the solve
    z->terminationFlag = 0;
  });
}

TEST(BarrierOptimalityCheck, ObjectiveHistoryAndBestIterate) {
  onExample([](ZV_context *z, BarrierState *bs) {
    z->resolvedOpttol = z->resolvedOpttolAbs = 0.0;
    z->resolvedFeastol = z->resolvedFeastolAbs = kLoose;
    for (int it = 0; it < 3; ++it) {
      z->nIters = it;
      bs->objEvalValue = 10.0 - it;
      barrierOptimalityCheck(z, kLoose, 0.0);
    }
    // The objectives offered are 10, 9 and 8. The newest is held at position 0 and the one before
    // it in prevObjValue.
    EXPECT_EQ(bs->term.objHistory[0], 8.0);
    EXPECT_EQ(bs->term.prevObjValue, 9.0);
    EXPECT_EQ(bs->term.objHistoryMaxAbs, -DBL_MAX);
    EXPECT_EQ(bs->isFeasible, 1);
    EXPECT_EQ(bs->term.feasibleIterCount, 3);
    EXPECT_EQ(z->bestFeasFound, 1);
    // The best objective is compared with the one computed from the current point, not with
    // objEvalValue, which the loop sets by hand.
    EXPECT_DOUBLE_EQ(z->bestFeasObj, barrierAppObjective(z));
  });
}

}  // namespace
