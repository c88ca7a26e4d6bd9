// Barrier-parameter updates on barrier states of real solves: the rules of
// barrierUpdateMu, the safeguards and the value after the initial point.
#include "interior/barrier_parameter/barrier_mu_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/barrier_state_fixture.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

// Runs `body` on the barrier state of the example problem after barrierInit.
void onBarrierState(ZV_context *zc, const std::function<void(ZV_context *, BarrierState *)> &body) {
  zvtest::buildBarrierExample(zc);
  zvtest::onBarrierState(zc, body);
}

struct MuCase {
  std::string name;
  std::function<void(ZV_context *, BarrierState *)> set;
  ComplementaritySummary comp;
  double expectedMu;
};

TEST(BarrierUpdateMu, RulesAndSafeguards) {
  // From mu = 1 the step count picks the cut: 2 steps give 0.01, while 3 steps give the milder
  // 0.2.
  auto monotone = [](ZV_context *z, BarrierState *bs, int32_t steps) {
    z->resolvedBarMurule = ZV_BAR_MURULE_MONOTONE;
    bs->mu = 1.0;
    bs->stepCount = steps;
  };
  // The old mu of 1e-2 is the r from which the adaptive bounds are derived. With a zero constraint
  // residual and unit scales, statErr alone is the error e behind the progress floor.
  auto adaptive = [](ZV_context *z, BarrierState *bs, double statErr) {
    z->resolvedBarMurule = ZV_BAR_MURULE_ADAPTIVE;
    bs->mu = 1e-2;
    bs->maxAbsConResid = 0.0;
    bs->measures.statErrBarrier = statErr;
    bs->measures.statScaleBarrier = 1.0;
    bs->measures.feasScale = 1.0;
  };
  const std::vector<MuCase> cases = {
      {"monotone, few steps", [&](ZV_context *z, BarrierState *bs) { monotone(z, bs, 2); }, {0, 0}, 0.01},
      {"monotone, three steps", [&](ZV_context *z, BarrierState *bs) { monotone(z, bs, 3); }, {0, 0}, 0.2},
      {"global stall, later", [&](ZV_context *z, BarrierState *bs) {
         // Past the entry into a stall the adaptive rule no longer decides: with a count of 2 and
         // 5 steps, mu goes from 1 to 0.2, as under the monotone rule.
         adaptive(z, bs, 0.0);
         bs->mu = 1.0;
         bs->stepCount = 5;
         bs->globStall = 1;
         bs->globStallCount = 2;
       }, {0, 0}, 0.2},
      {"forced: resets", [&](ZV_context *z, BarrierState *bs) {
         // An error of 1 would put the progress floor at min(1e-8, 1e-6) = 1e-8; expecting 3e-16
         // shows that the forced value is not raised to it.
         adaptive(z, bs, 1.0);
         bs->muResetCount = 2;
       }, {1, 1}, 3e-16},
      {"forced: refinement", [&](ZV_context *z, BarrierState *bs) {
         adaptive(z, bs, 0.0);
         bs->refineCount = 1;
       }, {1, 1}, 3e-16},
      {"forced: nearly optimal", [&](ZV_context *z, BarrierState *bs) {
         adaptive(z, bs, 0.0);
         bs->nearlyOptimal = 1;
         // Three tiny objective changes are the fewest that force mu down; the next case has two
         // and stays with the adaptive rule, ending on its lower bound.
         bs->measures.tinyObjChangeCount = 3;
       }, {1, 1}, 3e-16},
      {"nearly optimal, few tiny changes", [&](ZV_context *z, BarrierState *bs) {
         adaptive(z, bs, 0.0);
         bs->nearlyOptimal = 1;
         bs->measures.tinyObjChangeCount = 2;
       }, {1e-3, 1e-3}, 1e-10},
      {"stall entry, avg smaller", [&](ZV_context *z, BarrierState *bs) {
         // On entry to a stall mu becomes 0.8 times the smaller of avg and compErr: 0.8 * 0.5 =
         // 0.4 here, and 0.8 * 0.25 = 0.2 in the next case.
         adaptive(z, bs, 0.0);
         bs->globStall = 1;
         bs->globStallCount = 1;
         bs->measures.compErr = 1.0;
       }, {0.1, 0.5}, 0.4},
      {"stall entry, compErr smaller", [&](ZV_context *z, BarrierState *bs) {
         adaptive(z, bs, 0.0);
         bs->globStall = 1;
         bs->globStallCount = 1;
         bs->measures.compErr = 0.25;
       }, {0.1, 0.5}, 0.2},
      // Perfectly centred: the candidate is 0 and the lower bound decides ...
      {"adaptive, centred", [&](ZV_context *z, BarrierState *bs) { adaptive(z, bs, 0.0); }, {1e-3, 1e-3}, 1e-10},
      // ... unless the progress floor min(1e-8, 1e-6 e) is higher.
      {"adaptive, progress floor", [&](ZV_context *z, BarrierState *bs) { adaptive(z, bs, 1e-3); }, {1e-3, 1e-3},
       1e-9},
      // The floor is capped by 0.01 of the scaled error.
      {"adaptive, scaled cap", [&](ZV_context *z, BarrierState *bs) {
         // The floor would be 1e-9, but the cap is 0.01 * 1e-3 / 1e6 = 1e-11. The old mu drops to
         // 1e-6 because at 1e-2 the lower bound of 1e-10 would hide the cap.
         adaptive(z, bs, 1e-3);
         bs->mu = 1e-6;
         bs->measures.statScaleBarrier = 1e6;
       }, {1e-3, 1e-3}, 1e-11},
      // xi = 0.5: t = 0.05, candidate 0.1 t^3 avg inside the bounds of r = 1e-2.
      {"adaptive, off centre", [&](ZV_context *z, BarrierState *bs) { adaptive(z, bs, 0.0); }, {0.5, 1.0},
       0.1 * 0.05 * 0.05 * 0.05},
      // Upper bound max(sqrt r, 1e8 r) = 1e6.
      {"adaptive, upper bound", [&](ZV_context *z, BarrierState *bs) { adaptive(z, bs, 0.0); }, {1e-9, 1e9}, 1e6},
      {"other rule keeps mu", [&](ZV_context *z, BarrierState *bs) {
         // The adaptive setup comes first since it also sets the rule, which the next line
         // replaces.
         adaptive(z, bs, 0.0);
         z->resolvedBarMurule = ZV_BAR_MURULE_QUALITY;
       }, {1, 1}, 1e-2},
      {"cap bar_maxmu", [&](ZV_context *z, BarrierState *bs) {
         monotone(z, bs, 3);
         bs->mu = 10.0;
         z->options.bar_maxmu = 1e-3;
       }, {0, 0}, 1e-3},
      {"floor muMin", [&](ZV_context *z, BarrierState *bs) {
         // Two resets force mu to 3e-16, and muMin then lifts it to 1e-6, so this floor holds even
         // for forced values.
         adaptive(z, bs, 0.0);
         bs->muResetCount = 2;
         bs->muMin = 1e-6;
       }, {1, 1}, 1e-6},
      // The stall entry's value is capped too.
      {"stall entry capped", [&](ZV_context *z, BarrierState *bs) {
         adaptive(z, bs, 0.0);
         bs->globStall = 1;
         bs->globStallCount = 1;
         bs->measures.compErr = 1e20;
         z->options.bar_maxmu = 1e3;
       }, {1e20, 1e20}, 1e3},
  };
  for (const MuCase &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    // No valid result is negative, so the checks below fail if the body never runs.
    double mu = -1, muStep = -1, muPow = -1, tau = -1;
    onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
      c.set(z, bs);
      // Outside the initial point phase the update follows the rule under test instead of the
      // departure from the start point.
      bs->initialPointPhase = 0;
      bs->feasErr = 0.0;
      bs->optErr = 0.0;
      barrierUpdateMu(z, c.comp);
      mu = bs->mu;
      muStep = bs->muStep;
      muPow = bs->muPow;
      tau = bs->fracToBoundary;
    });
    // The tolerance is relative because expected values go down to 3e-16, where a fixed 1e-12
    // would accept even zero.
    EXPECT_NEAR(mu, c.expectedMu, 1e-12 * c.expectedMu);
    EXPECT_EQ(muStep, mu);
    EXPECT_NEAR(muPow, std::pow(mu, 0.4), 1e-12);
    // The two arms meet at mu = 0.005: a mu of 0.2 gives 0.995, one of 1e-6 gives 0.999999.
    EXPECT_DOUBLE_EQ(tau, std::max(0.995, 1.0 - mu));
  }
}

TEST(BarrierUpdateMu, MuPrevRecordsTheOldValue) {
  ContextFixture zc;
  double muPrev = 0;
  onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarMurule = ZV_BAR_MURULE_MONOTONE;
    bs->initialPointPhase = 0;
    bs->mu = 0.5;
    barrierUpdateMu(z, {0, 0});
    muPrev = bs->muPrev;
  });
  EXPECT_EQ(muPrev, 0.5);
}

// In this phase the new mu is the larger of o and V, whatever the old mu was: V = 0.1 gives 2, V =
// 5 gives 5.
TEST(BarrierUpdateMu, LeavingTheConvexInitialPointPhase) {
  // Without multipliers the residual is the gradient: o = 2; V decides when larger.
  for (double v : {0.1, 5.0}) {
    ContextFixture zc;
    double mu = 0, muStep = 0, muPrev = 0;
    int32_t phase = 1;
    onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
      z->resolvedBarInitpt = ZV_BAR_INITPT_CONVEX;
      bs->initialPointPhase = 1;
      for (int32_t i = 0; i < bs->numDual; ++i) bs->lambda[i] = 0.0;
      // The largest entry is negative, so the result is 2 only if absolute values are compared.
      for (int32_t j = 0; j < bs->numPrimal; ++j) bs->objGrad[j] = j == 1 ? -2.0 : 0.5;
      bs->maxAbsConResid = v;
      barrierUpdateMu(z, {0, 0});
      mu = bs->mu;
      muStep = bs->muStep;
      muPrev = bs->muPrev;
      phase = bs->initialPointPhase;
    });
    EXPECT_DOUBLE_EQ(mu, std::max(2.0, v));
    // Here muStep is a tenth of mu, 0.2 for mu = 2, whereas an ordinary update leaves both equal.
    EXPECT_DOUBLE_EQ(muStep, 0.1 * mu);
    // Leaving the phase records the new mu as the previous one too, unlike the ordinary update
    // tested above.
    EXPECT_EQ(muPrev, mu);
    EXPECT_EQ(phase, 0);
  }
}

TEST(BarrierUpdateMu, SlackResidualsAverageOverTheSlacks) {
  // One multiplier on the inequality row: its slack's residual is lambda
  // times the -1 entry; the average over the slacks beats the variables.
  ContextFixture zc;
  double mu = 0, expected = 0;
  onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarInitpt = ZV_BAR_INITPT_CONVEX;
    bs->initialPointPhase = 1;
    // With gradient and constraint residual at zero, the single multiplier set below is the only
    // source of a residual.
    for (int32_t j = 0; j < bs->numPrimal; ++j) bs->objGrad[j] = 0.0;
    for (int32_t i = 0; i < bs->numDual; ++i) bs->lambda[i] = 0.0;
    bs->maxAbsConResid = 0.0;
    // The slack column of the first inequality row.
    const int32_t slackCol = bs->numVars;
    double slackEntry = 0.0;
    int32_t row = -1;
    for (int64_t k = 0; k < bs->jacNnz; ++k)
      if (bs->jacCol[k] == slackCol) {
        row = bs->jacRow[k];
        slackEntry = bs->jacValues[k];
      }
    // A failed assertion leaves only this lambda, before row is used as an index; the final check
    // on expected then fails as well.
    ASSERT_GE(row, 0);
    bs->lambda[row] = 1e3;
    double varMax = 0.0;
    for (int64_t k = 0; k < bs->jacNnz; ++k)
      if (bs->jacRow[k] == row && bs->jacCol[k] < bs->numVars)
        varMax = std::max(varMax, std::fabs(bs->jacValues[k] * 1e3));
    // Slack residuals are divided by the number of slacks, variable residuals count by their
    // largest. An entry of -1 with, say, 4 slacks would contribute 1000 / 4 = 250.
    expected = std::max(std::fabs(slackEntry) * 1e3 / bs->numSlacks, varMax);
    barrierUpdateMu(z, {0, 0});
    mu = bs->mu;
  });
  EXPECT_DOUBLE_EQ(mu, expected);
  // Guards against the comparison above passing as 0 == 0.
  EXPECT_GT(expected, 0.0);
}

// Calls the safeguards directly with a candidate of 0, so the result is the floor itself. In
// refinement an error of 1e-3 gives 1e-13, far below the 1e-9 of an ordinary adaptive update.
TEST(BarrierUpdateMu, SafeguardFloorInRefinement) {
  ContextFixture zc;
  double floor = 0, capped = 0;
  onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarMurule = ZV_BAR_MURULE_ADAPTIVE;
    bs->refineCount = 1;
    bs->maxAbsConResid = 0.0;
    bs->measures.statErrBarrier = 1e-3;
    bs->measures.statScaleBarrier = 1.0;
    bs->measures.feasScale = 1.0;
    floor = muSafeguards(z, 0.0);
    // The cap becomes 0.01 * 1e-3 / 1e12 = 1e-17, which is less than 3e-16, so that absolute
    // minimum decides.
    bs->measures.statScaleBarrier = 1e12;
    capped = muSafeguards(z, 0.0);
  });
  EXPECT_DOUBLE_EQ(floor, 1e-13);
  EXPECT_DOUBLE_EQ(capped, 3e-16);
}

}  // namespace
