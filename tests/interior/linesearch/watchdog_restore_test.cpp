// The watchdog in the barrier iteration: when the search after a watchdog
// step fails, the saved point and its step come back and the search from
// there is taken whatever it found.
#include "interior/linesearch/watchdog_restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "interior/barrier_script.h"
#include "interior/barrier_solve.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierScript;
using zvtest::ContextFixture;
using Vec = std::vector<double>;

constexpr double kSavedStep = 0.25;
constexpr double kSavedRadius = 7.0;

// The watchdog save of the line search: the current point with a step of
// kSavedStep in x[0].
void saveWatchdogPoint(BarrierState *bs) {
  std::copy(bs->x, bs->x + bs->numPrimal, bs->wdX);
  std::copy(bs->objGrad, bs->objGrad + bs->numPrimal, bs->wdGrad);
  std::copy(bs->hessProduct, bs->hessProduct + bs->numPrimal, bs->wdHessProduct);
  std::fill(bs->wdStep, bs->wdStep + bs->numPrimal, 0.0);
  bs->wdStep[0] = kSavedStep;
  std::copy(bs->lambda, bs->lambda + bs->numDual, bs->wdLambda);
  std::copy(bs->conResid, bs->conResid + bs->numDual, bs->wdResid);
  std::fill(bs->wdDualStep, bs->wdDualStep + bs->numDual, 1.0);
  bs->wdScalars.trustRadius = kSavedRadius;
  bs->wdScalars.stepKind = BAR_STEP_KIND_DIRECT;
  bs->measures.fBarWatch = bs->fBar;
  bs->measures.conResidNormWatch = bs->conResidNorm;
}

TEST(WatchdogRestore, FailedSearchAfterWatchdogStepTakesTheRestoredSearch) {
  struct Case {
    const char *name;
    bool restoredSearchBuildsTrial;  // else it ends before a trial (e.g. negative pred)
    double stepScale;                // what the restored search leaves
  };
  const Case cases[] = {{"trial along the restored step", true, 0.5},
                        {"backwards trial", true, -0.5},
                        {"no trial", false, 0.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    BarrierScript script;
    script.stopAt = 2;
    Vec saved, restored, restoredStep;
    double radius = 0.0, scaleSeen = 0.0, savedObjective = 0.0, objective = 0.0;
    int okSeen = 0;
    script.lineSearch = [&](ZV_context *z, int search) {
      BarrierState *bs = z->barrierState;
      if (search == 0) {  // accepts a watchdog step
        saveWatchdogPoint(bs);
        saved.assign(bs->x, bs->x + z->pre_n);
        savedObjective = z->pre_f;
        bs->watchdogState = 1;
        zvtest::acceptPoint(z, 0.01);
      } else if (search == 1) {  // fails, leaving a trial behind
        EXPECT_EQ(bs->watchdogState, 2);
        zvtest::acceptPoint(z, 0.02);
        bs->stepState = BAR_STATE_LINE_SEARCH;
      } else {  // the search from the restored point
        restored.assign(bs->x, bs->x + z->pre_n);
        restoredStep.assign(bs->stepDir, bs->stepDir + 1);
        radius = bs->trustRadius;
        okSeen = bs->directStepOk;
        scaleSeen = bs->stepScale;
        if (c.restoredSearchBuildsTrial) {
          zvtest::acceptPoint(z, 0.005);
          bs->stepState = BAR_STATE_LINE_SEARCH;
        }
        bs->stepScale = c.stepScale;
      }
      return 0;
    };
    Vec result;
    double stepAfter = 0.0, scaleAfter = 0.0;
    EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_BAR_WATCHDOG, ZV_BAR_WATCHDOG_YES}},
                                         [&](ZV_context *, BarrierState *bs) {
                                           result.assign(bs->x, bs->x + 4);
                                           stepAfter = bs->stepDir[0];
                                           scaleAfter = bs->stepScale;
                                           objective = bs->measures.objValue;
                                         }),
              0);
    EXPECT_EQ(script.searches, 3);
    EXPECT_EQ(restored, saved);
    EXPECT_EQ(restoredStep, Vec{kSavedStep});
    EXPECT_EQ(radius, kSavedRadius);
    EXPECT_EQ(okSeen, 1);
    EXPECT_EQ(scaleSeen, 1.0);
    // The iteration took the restored search; never the failed search's trial.
    Vec expected = saved;
    if (c.restoredSearchBuildsTrial) expected[0] += 0.005;
    EXPECT_EQ(result, expected);
    if (!c.restoredSearchBuildsTrial) {
      EXPECT_DOUBLE_EQ(objective, savedObjective);  // the values of the restored point, not of the failed trial
    }
    EXPECT_EQ(scaleAfter, c.stepScale > 0 ? c.stepScale : 1.0);
    EXPECT_EQ(stepAfter, c.stepScale > 0 ? kSavedStep : -kSavedStep);
  }
}

}  // namespace
