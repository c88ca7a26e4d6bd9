// The transition table of the barrier iteration on HS071, with scripted
// steps, line searches and termination tests: accepted direct steps, the
// fallbacks to the CG step, the retry with reused factors, the huge
// multiplier guard and failed factorisations.
#include "interior/barrier_solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "interior/barrier_init.h"
#include "interior/barrier_script.h"
#include "interior/state/barrier_state.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierScript;
using zvtest::ContextFixture;
using zvtest::containsRun;
using States = std::vector<int>;

constexpr int kCgReached = -123;

int runOnHs071(BarrierScript &script, const zvtest::IntSettings &settings = {},
               const std::function<void(ZV_context *, BarrierState *)> &after = nullptr,
               std::string *output = nullptr) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  zvtest::OutputCapture capture(zc.get());
  const int rc = zvtest::runScriptedBarrier(zc.get(), script, settings, after);
  if (output != nullptr) *output = capture.text();
  return rc;
}

TEST(BarrierSolve, AcceptedDirectStepsWalkTheIteration) {
  BarrierScript script;
  script.stopAt = 2;
  int iterations = -1, solveState = -1;
  EXPECT_EQ(runOnHs071(script, {}, [&](ZV_context *z, BarrierState *) {
              iterations = z->nIters;
              solveState = z->solveState;
            }),
            0);
  const States walk{1, 2, 3, 18, 11, 17, 9, 12, 16, 3, 18, 11, 17, 9, 12, 16, 3, 18};
  EXPECT_EQ(script.states, walk);
  EXPECT_EQ(iterations, 2);
  EXPECT_EQ(solveState, SOLVE_STATE_DONE);
  // One Hessian per new step that follows an accepted step (the start counts as one).
  EXPECT_EQ(script.hessianEvals, 2);
  EXPECT_EQ(script.directReuse, (std::vector<int>{0, 0}));
}

// Every way a direct step can fail without cones ends in the CG step.
TEST(BarrierSolve, FailedDirectStepsFallBackToTheCgStep) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *name;
    bool stepOk;
    bool nanEntry;
    bool searchAccepts;
    States tail;
  };
  const Case cases[] = {
      {"failed step", false, false, true, {18, 11, 4}},
      {"non-finite entry", true, true, true, {18, 11, 4}},
      {"rejected step", true, false, false, {11, 17, 9, 12, 15, 3, 18, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BarrierScript script;
    script.stopAt = 5;
    double zeroed = -1.0;
    script.directStep = [&](ZV_context *z, int) {
      BarrierState *bs = z->barrierState;
      std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
      std::fill(bs->dualStep, bs->dualStep + bs->numDual, 0.0);
      if (c.nanEntry) bs->stepDir[1] = kNaN;
      bs->directStepOk = c.stepOk ? 1 : 0;
      bs->directRetryRequest = 0;
    };
    script.lineSearch = [&](ZV_context *z, int) {
      if (c.searchAccepts) zvtest::acceptPoint(z);
      return 0;
    };
    // The CG step the run falls back to ends it with a code of its own.
    script.cgStep = [&](ZV_context *z) {
      zeroed = z->barrierState->stepDir[1];
      z->returnCode = kCgReached;
      return 1;
    };
    EXPECT_EQ(runOnHs071(script, {{ZV_PARAM_OUTLEV, 1}}), kCgReached);
    ASSERT_GE(script.states.size(), c.tail.size());
    EXPECT_EQ(States(script.states.end() - c.tail.size(), script.states.end()), c.tail);
    EXPECT_EQ(zeroed, 0.0);
  }
}

// A search that fails on a step without descent, with correctors in it,
// recomputes the direct step with the reuse flag and without a new Hessian.
TEST(BarrierSolve, SearchWithoutDescentRetriesTheDirectStepWithReuse) {
  BarrierScript script;
  script.directStep = [](ZV_context *z, int reuse) {
    BarrierState *bs = z->barrierState;
    std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
    bs->directStepOk = 1;
    bs->directRetryRequest = reuse == 0 ? 2 : 0;
  };
  script.lineSearch = [](ZV_context *z, int search) {
    if (search == 0) {
      z->barrierState->descentOk = 0;
    } else {
      zvtest::acceptPoint(z);
    }
    return 0;
  };
  EXPECT_EQ(runOnHs071(script), 0);
  EXPECT_TRUE(containsRun(script.states, {11, 17, 9, 11, 17, 9, 12, 16}));
  EXPECT_EQ(script.directReuse, (std::vector<int>{0, 1}));
  EXPECT_EQ(script.hessianEvals, 1);
}

// An accepted CG step without a multiplier step refactors the AUG system
// and estimates the multipliers again.
TEST(BarrierSolve, CgStepWithoutMultipliersRefactors) {
  BarrierScript script;
  script.directStep = [](ZV_context *z, int) { z->barrierState->directStepOk = 0; };
  script.cgStep = [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
    bs->dualStepOk = 0;
    bs->stepState = BAR_STATE_DIRECT_NORMS;
    return 0;
  };
  int lastStepType = 0;
  EXPECT_EQ(runOnHs071(script, {}, [&](ZV_context *, BarrierState *bs) { lastStepType = bs->lastStepType; }), 0);
  EXPECT_TRUE(containsRun(script.states, {11, 4, 17, 9, 12, 16, 1, 2, 3}));
  EXPECT_EQ(lastStepType, BAR_STEP_KIND_CG);
}

// Huge multipliers: refactor once with regularisation; at the first
// iteration without regularisation left they restart at 1; later they stay.
TEST(BarrierSolve, HugeMultipliersForceRegularisation) {
  struct Case {
    const char *name;
    int algorithm;
    double size;         // every least-squares multiplier
    int startReg;        // regularize_aug before the estimate
    bool atStart;        // tested at iteration 0
    States head;
    double lambdaAfter;  // NaN: the estimate itself
  };
  const double kEstimate = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"iteration 0", ZV_ALG_BAR_DIRECT, 1e17, 0, true, {1, 2, 1, 2, 3}, 1.0},
      {"relative to the gradient", ZV_ALG_BAR_DIRECT, 1e9, 0, true, {1, 2, 1, 2, 3}, 1.0},
      {"relative rule is direct only", ZV_ALG_BAR_CG, 1e9, 0, true, {1, 2, 3}, kEstimate},
      {"later iteration, none left", ZV_ALG_BAR_DIRECT, 1e17, 3, false, {1, 2, 3}, kEstimate},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BarrierScript script;
    script.lsMultipliers = [&](ZV_context *z) {
      BarrierState *bs = z->barrierState;
      if (!c.atStart) z->nIters = 1;
      if (script.states.size() <= 2) bs->regularize_aug = bs->regularize_kkt = c.startReg;
      std::fill(bs->lambdaLS, bs->lambdaLS + bs->numDual, c.size);
    };
    double lambda0 = 0.0;
    int regAug = 0, regKkt = 0;
    script.termination = [&](ZV_context *z, int) {
      BarrierState *bs = z->barrierState;
      lambda0 = bs->lambda[0];
      regAug = bs->regularize_aug;
      regKkt = bs->regularize_kkt;
      zvtest::stopRun(z);
    };
    runOnHs071(script, {{ZV_PARAM_NLP_ALGORITHM, c.algorithm}});
    EXPECT_EQ(States(script.states.begin(), script.states.begin() + c.head.size()), c.head);
    EXPECT_EQ(lambda0, std::isnan(c.lambdaAfter) ? c.size : c.lambdaAfter);
    if (c.head.size() > 3 || c.startReg > 0) {
      EXPECT_GE(regAug, 3);
      EXPECT_GE(regKkt, 3);
    } else {
      EXPECT_EQ(regAug, 0);
    }
  }
}

// A factorisation reported as failed is never used for multipliers, even
// when it left no negative return code.
TEST(BarrierSolve, FailedAugFactorisationSkipsTheMultipliers) {
  BarrierScript script;
  int estimates = 0, result = 0;
  script.factorAug = [](ZV_context *) { return LINSYS_FACTOR_FAILED; };
  script.lsMultipliers = [&](ZV_context *) { ++estimates; };
  script.termination = [&](ZV_context *z, int) {
    result = z->barrierState->stepResult;
    zvtest::stopRun(z);
  };
  EXPECT_EQ(runOnHs071(script), 0);
  EXPECT_EQ(estimates, 0);
  EXPECT_EQ(result, BAR_STEP_ERROR);
  EXPECT_EQ(States(script.states.begin(), script.states.begin() + 2), (States{1, 3}));
}

// A restart request left by an earlier solve does not reach the next one.
TEST(BarrierSolve, SolveStartClearsAStaleRestartRequest) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  BarrierScript first;
  first.stopAt = 0;
  ASSERT_EQ(zvtest::runScriptedBarrier(zc.get(), first, {}, [](ZV_context *, BarrierState *bs) {
              bs->restartPending = 1;
              bs->restartKind = RESTART_CONE_REBUILD;
              bs->refineCount = 1;
            }),
            0);
  BarrierScript second;
  second.stopAt = 0;
  int kind = 0, refine = -1;
  second.termination = [&](ZV_context *z, int) {
    kind = z->barrierState->restartKind;
    refine = z->barrierState->refineCount;
    zvtest::stopRun(z);
  };
  EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), second), 0);
  EXPECT_EQ(kind, RESTART_MAIN_PROBLEM);  // the first run of a solve
  EXPECT_EQ(refine, 0);
}

}  // namespace
