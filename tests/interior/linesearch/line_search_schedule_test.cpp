// Trial budget and step-scale cuts of the backtracking line search.
#include "interior/linesearch/line_search_schedule.h"

#include <gtest/gtest.h>

#include <functional>

#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

TEST(LineSearchSchedule, TrialCountFollowsTheModelAndTheRun) {
  zvtest::ContextFixture zc;
  zvtest::buildIndefiniteQp(zc.get());  // linearly constrained, not known to be convex
  struct Case { int maxTrials; bool direct; int32_t refine, retry, coneDim, restored; int32_t linear; int32_t trials; };
  // With maxTrials 0 the state decides: 1 trial by default, 7 when linear is set, 4 after a retry
  // request, 11 with refinement or cones. A positive maxTrials gives one more than its value (3
  // gives 4), and a restored watchdog adds another (8 gives 10). Without a direct step the count
  // is 1, whatever else is set.
  const Case cases[] = {
      {0, true, 0, 0, 0, 0, 0, 1},  {0, true, 0, 0, 0, 0, 1, 7},  {3, true, 0, 0, 0, 0, 0, 4},
      {0, true, 1, 0, 0, 0, 0, 11}, {0, true, 0, 1, 0, 0, 0, 4},  {0, true, 0, 0, 2, 0, 0, 11},
      {8, true, 0, 0, 0, 1, 1, 10}, {5, false, 1, 1, 2, 1, 1, 1},
  };
  for (const Case &c : cases) {
    zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_LINESEARCH_MAXTRIALS, c.maxTrials}}, [&](ZV_context *z) {
      zvtest::layOutBarrier(z);
      BarrierState *bs = z->barrierState;
      bs->directStepOk = c.direct ? 1 : 0;
      bs->refineCount = c.refine;
      bs->directRetryRequest = c.retry;
      bs->cones.coneDim = c.coneDim;
      bs->watchdogRestored = c.restored;
      bs->cgStepRun = 0;
      z->resolvedBarDirectinterval = -1;
      // Overwrites what the model itself would give, so that the case alone decides.
      z->pre_isLinearlyConstrained = c.linear;
      z->convexFlag = 0;
      EXPECT_EQ(lineSearchTrialCount(z), c.trials) << c.maxTrials << " " << c.linear << " " << c.refine;
      // The cone dimension was set only for this call; later code in the solve must not see it.
      bs->cones.coneDim = 0;
    });
  }
}

TEST(LineSearchSchedule, CutsHalveOrInterpolate) {
  const std::function<double(double)> merit = [](double a) { return 1.0 - 2.0 * a + 5.0 * a * a; };
  for (const bool interpolate : {false, true}) {
    LineSearchCuts ls;
    ls.g0 = -2.0;
    ls.meritCur = merit(0.0);
    // merit(1) = 4 against merit(0) = 1, so the full step is a failed trial.
    ls.phiLast = merit(1.0);
    cutStepScale(&ls, 1.0, false, 0.0, 0.0, interpolate);
    // The first cut halves even when interpolating.
    EXPECT_EQ(ls.scale, 0.5);
    // Must match the new scale, merit(0.5) = 1.25, or the cubic would fit a wrong point.
    ls.phiLast = merit(ls.scale);
    cutStepScale(&ls, 1.0, false, 0.0, 0.0, interpolate);
    // The merit is quadratic: the cubic step finds its minimiser 0.2.
    if (interpolate) EXPECT_NEAR(ls.scale, 0.2, 1e-12);
    else EXPECT_EQ(ls.scale, 0.25);
  }
  LineSearchCuts cg;
  cutStepScale(&cg, 1.0, true, 0.3, 2.0, false);
  // 0.3 / 2.0 = 0.15, not the 0.5 that halving would give.
  EXPECT_DOUBLE_EQ(cg.scale, 0.15);
  EXPECT_DOUBLE_EQ(cg.firstCut, 0.15);
}

}  // namespace
