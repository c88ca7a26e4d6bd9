// The refinement of a barrier solution and the monotone barrier-parameter
// rule in the iteration: when the refinement starts, what a rejected
// refinement step returns, and decreases of mu without a step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interior/barrier_script.h"
#include "interior/barrier_solve.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierScript;
using zvtest::ContextFixture;

const char *const kRefining = "Attempting refinement of barrier solution...\n";

size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Stops every time the run reaches `stopAt` iterations, with KKT error kkt.
void stopWithKkt(BarrierScript &script, double kkt, int lastStepType) {
  script.termination = [&script, kkt, lastStepType](ZV_context *z, int) {
    if (z->nIters < script.stopAt) return;
    BarrierState *bs = z->barrierState;
    bs->feasErr = kkt;
    bs->optErr = kkt / 10;
    bs->lastStepType = lastStepType;
    zvtest::stopRun(z);
  };
}

TEST(BarrierRefinement, StartsOnceAfterADirectStepWithAModerateError) {
  struct Case {
    double kkt;
    int lastStepType;
    bool refines;
  };
  const Case cases[] = {{1e-6, BAR_STEP_KIND_DIRECT, true},
                        {1e-3, BAR_STEP_KIND_DIRECT, false},
                        {1e-15, BAR_STEP_KIND_DIRECT, false},
                        {1e-6, BAR_STEP_KIND_CG, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kkt);
    SCOPED_TRACE(c.lastStepType);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    zvtest::OutputCapture out(zc.get());
    BarrierScript script;
    stopWithKkt(script, c.kkt, c.lastStepType);
    int refineCount = -1, rule = -1;
    const int rc = zvtest::runScriptedBarrier(
        zc.get(), script, {{ZV_PARAM_BAR_REFINEMENT, ZV_BAR_REFINEMENT_YES}, {ZV_PARAM_OUTLEV, 2}},
        [&](ZV_context *z, BarrierState *bs) {
          refineCount = bs->refineCount;
          rule = z->resolvedBarMurule;
        });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(refineCount, c.refines ? 1 : 0);
    EXPECT_EQ(count(out.text(), kRefining), c.refines ? 1u : 0u);
    if (c.refines) {
      EXPECT_EQ(rule, ZV_BAR_MURULE_MONOTONE);
    }
    // The refinement runs one more iteration and stops again: no second refinement.
    EXPECT_EQ(script.terminationCalls, c.refines ? 3 : 2);
  }
}

TEST(BarrierRefinement, RejectedRefinementStepReturnsTheSavedPoint) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  BarrierScript script;
  std::vector<double> atStart;
  script.termination = [&](ZV_context *z, int) {
    BarrierState *bs = z->barrierState;
    if (z->nIters == 1 && bs->refineCount == 0) {
      atStart.assign(bs->x, bs->x + z->pre_n);
      bs->feasErr = bs->optErr = 1e-6;
      zvtest::stopRun(z);
    }
  };
  // The first refinement step moves x[0], the second is rejected.
  script.lineSearch = [](ZV_context *z, int search) {
    if (search == 1) zvtest::acceptPoint(z, 1e-3);
    if (search == 0) zvtest::acceptPoint(z);
    return 0;
  };
  std::vector<double> result;
  int done = 0;
  EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_BAR_REFINEMENT, ZV_BAR_REFINEMENT_YES}},
                                       [&](ZV_context *z, BarrierState *) {
                                         result.assign(z->pre_x, z->pre_x + z->pre_n);
                                         done = z->terminationFlag;
                                       }),
            0);
  EXPECT_EQ(script.searches, 3);
  EXPECT_EQ(done, 1);
  ASSERT_EQ(atStart.size(), 4u);
  EXPECT_EQ(result, atStart);
}

// Under the monotone rule a solved subproblem lowers mu and tests again at
// the same point; a step follows once the subproblem is not solved.
TEST(BarrierRefinement, MonotoneRuleDecreasesMuWithoutSteps) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  BarrierScript script;
  std::vector<double> mus;
  script.termination = [&](ZV_context *z, int call) {
    BarrierState *bs = z->barrierState;
    mus.push_back(bs->mu);
    bs->muUpdateAllowed = call < 3 ? 1 : 0;
    if (z->nIters >= 1) zvtest::stopRun(z);
  };
  EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_MONOTONE}}), 0);
  EXPECT_TRUE(zvtest::containsRun(script.states, {1, 2, 3, 18, 3, 18, 3, 18, 3, 18, 11}));
  ASSERT_GE(mus.size(), 4u);
  for (size_t k = 1; k < 4; ++k) EXPECT_LT(mus[k], mus[k - 1]);
}

}  // namespace
