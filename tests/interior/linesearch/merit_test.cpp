// Merit function of the barrier line search on barrier states of real
// solves: predicted reduction and penalty, the reduction ratio with its
// negligible-step rule, the flexible penalty's tolerance and update, and
// the actual reduction with its penalty floor.
#include "interior/linesearch/merit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "interior/state/barrier_state.h"
#include "output/barrier_debug_files.h"
#include "support/barrier_slot.h"
#include "support/barrier_state_fixture.h"
#include "support/hs071_model.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

constexpr double kEps = 2.220446049250313e-16;

// A direct step of unit length: gradient, step and Hessian product only in
// the first entry, so g.d = grad * step and d.Hd = hess * step; the
// constraint residual has norm resid.
void setStep(BarrierState *bs, double grad, double step, double hess, double resid) {
  std::fill(bs->objGrad, bs->objGrad + bs->numPrimal, 0.0);
  std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
  std::fill(bs->hessProduct, bs->hessProduct + bs->numPrimal, 0.0);
  std::fill(bs->conResid, bs->conResid + bs->numDual, 0.0);
  bs->objGrad[0] = grad;
  bs->stepDir[0] = step;
  bs->hessProduct[0] = hess;
  bs->conResid[0] = resid;
  bs->stepScale = 1.0;
  bs->stepFracP = 1.0;
  bs->directStepOk = 1;
  bs->stepCount = 1;
  bs->descentOk = 1;
  bs->watchdogState = 0;
  bs->directRetryRequest = 0;
  bs->penaltyActive = 0;
}

struct PredCase {
  std::string name;
  std::function<void(ZV_context *, BarrierState *)> set;
  double pred, nu;
  int descentOk;
};

TEST(MeritPredictedReduction, PenaltyAndPrediction) {
  auto single = [](ZV_context *z, BarrierState *bs) {
    z->resolvedBarMurule = ZV_BAR_MURULE_ADAPTIVE;
    z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_SINGLE;
    bs->penaltyFloor = 1.0;
    bs->penaltyFloorAlt = 0.1;
    bs->flexPenaltyLow = 0.5;
  };
  const std::vector<PredCase> cases = {
      // No constraints: nu = 0 and pred = predObj; 2 - min(1, ...) = 1.
      {"unconstrained", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 1.0, -2.0, -1.0, 0.0);
         bs->numDual = 0;
       }, 1.0, 0.0, 1},
      {"unconstrained, zero", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 0.0, 0.0, 0.0, 0.0);
         bs->numDual = 0;
       }, -kEps, 0.0, 1},
      {"unconstrained, tiny positive", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 1e-17, -1.0, 0.0, 0.0);
         bs->numDual = 0;
       }, kEps, 0.0, 1},
      // No fall of the linearised infeasibility: nu stays at the floor, pred not floored.
      {"no normal reduction", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 2.0, 1.0, 0.0, 0.0);
       }, -2.0, 1.0, 0},
      // nuT = -1.5 (-2) / 1 = 3 beats the floor 1: pred = 3 - 2.
      {"trial penalty", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 2.0, 1.0, 0.0, 1.0);
       }, 1.0, 3.0, 1},
      {"floor decides", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 2.0, 1.0, 0.0, 1.0);
         bs->penaltyFloor = 10.0;
       }, 8.0, 10.0, 1},
      // First step after a mu change: the alternative floor lets nu fall below penaltyFloor.
      {"alternative floor", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 2.0, 1.0, 0.0, 1.0);
         bs->penaltyFloor = 10.0;
         bs->stepCount = 0;
       }, 1.0, 3.0, 1},
      {"pred floored at eps", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 0.0, 1.0, 0.0, 1.0);
         bs->penaltyFloor = 0.0;
       }, kEps, 0.0, 1},
      // Curvature term: predObj = -1 - min(5, 1000 g.d) = -6, nuT = 9, pred = 9 - 6.
      {"curvature", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 1.0, 1.0, 10.0, 1.0);
       }, 3.0, 9.0, 1},
      // Flex: pred with flexPenaltyHigh = max(low, nuT) = 3 although nu = 10.
      {"flex uses the high end", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_FLEX;
         setStep(bs, 2.0, 1.0, 0.0, 1.0);
         bs->penaltyFloor = 10.0;
       }, 1.0, 10.0, 1},
      // After correctors a huge trial penalty means no descent.
      {"correctors, huge penalty", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 1e10, 1.0, 0.0, 1.0);
         bs->directRetryRequest = 1;
       }, 0.5e10, 1.5e10, 0},
      {"no correctors, huge penalty", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 1e10, 1.0, 0.0, 1.0);
       }, 0.5e10, 1.5e10, 1},
      {"watchdog check keeps pred", [&](ZV_context *z, BarrierState *bs) {
         single(z, bs);
         setStep(bs, 2.0, 1.0, 0.0, 1.0);
         bs->watchdogState = 2;
         bs->measures.predRed = 123.0;
         bs->meritPenalty = 7.0;
       }, 123.0, 7.0, 1},
  };
  for (const PredCase &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    double pred = 0, nu = -1, low = -1, high = -1;
    int descent = -1;
    zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
      const int32_t numDual = bs->numDual;
      c.set(z, bs);
      meritPredictedReduction(z);
      bs->numDual = numDual;
      pred = bs->measures.predRed;
      nu = bs->meritPenalty;
      low = bs->flexPenaltyLow;
      high = bs->flexPenaltyHigh;
      descent = bs->descentOk;
    });
    EXPECT_DOUBLE_EQ(pred, c.pred);
    EXPECT_DOUBLE_EQ(nu, c.nu);
    EXPECT_EQ(descent, c.descentOk);
    if (c.name == "flex uses the high end") {
      EXPECT_EQ(high, 3.0);
      EXPECT_EQ(low, 0.5);
    } else if (c.name != "watchdog check keeps pred") {
      EXPECT_EQ(low, nu);  // the single rule keeps the low end at nu
    }
  }
}

// A step that increases the merit writes its warning to the summary debug
// file: the direct and the CG wording.
TEST(MeritPredictedReduction, IncreaseDirectionWarnsInTheSummaryFile) {
  zvtest::ScratchDir dir;
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->options.outlev = 1;  // the solve runs quiet, which turns the debug files off
    z->options.debug = ZV_DEBUG_PROBLEM;
    ASSERT_EQ(openBarrierDebugFiles(z), 1);
    ASSERT_NE(barrierSummaryDebugFile(z), nullptr);
    z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_SINGLE;
    bs->penaltyFloor = 1.0;
    for (int direct : {1, 0}) {
      setStep(bs, 2.0, 1.0, 0.0, 0.0);  // no fall of the infeasibility, rising objective
      bs->directStepOk = direct;
      bs->measures.normalPredRed = 0.0;
      meritPredictedReduction(z);
      EXPECT_EQ(bs->descentOk, 0);
    }
    finishBarrierDebugFiles(z);
  });
  std::ifstream in(dir.path("zdbg_summIP.log"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("WARNING: increase direction for merit! pred = -2.000000e+00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("WARNING: negative predicted reduction! pred = -2.000000e+00\n"), std::string::npos) << text;
}

TEST(MeritReductionRatio, NegligibleStepsCountOverTheSolve) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  std::vector<double> ratios;
  auto tinySteps = [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_SINGLE;
    bs->watchdogRestored = 0;
    for (int k = 0; k < 6; ++k) {
      bs->measures.aredMerit = 1e-16;
      bs->measures.predRed = 1e-16;
      meritReductionRatio(z);
      ratios.push_back(bs->measures.redRatio);
    }
    // A negative prediction gives ratio 0.
    bs->measures.aredMerit = 1.0;
    bs->measures.predRed = -kEps;
    meritReductionRatio(z);
    ratios.push_back(bs->measures.redRatio);
  };
  zvtest::onBarrierState(zc.get(), tinySteps);
  zvtest::onBarrierState(zc.get(), tinySteps);  // the count restarts with the solve
  ASSERT_EQ(ratios.size(), 14u);
  for (int solve = 0; solve < 2; ++solve) {
    for (int k = 0; k < 5; ++k) EXPECT_EQ(ratios[7 * solve + k], 1.0);
    EXPECT_DOUBLE_EQ(ratios[7 * solve + 5], (1e-16 + kEps) / 1e-16);
    EXPECT_EQ(ratios[7 * solve + 6], 0.0);
  }
}

TEST(MeritReductionRatio, FlexToleratesLowerPenaltyStepsTwice) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  std::vector<double> ratios, lows;
  std::vector<int32_t> stalls;
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_FLEX;
    bs->watchdogRestored = 0;
    bs->meritPenalty = 10.0;
    bs->flexPenaltyLow = 1.0;
    bs->conResidNorm = 1e-4;
    bs->feasErr = 1.0;
    bs->flexStallCount = 0;
    BarrierMeasures &m = bs->measures;
    m.flexInfGrowth = 0.0;
    for (int k = 0; k < 3; ++k) {
      // Acceptable at the low end only (ared 0.5 against -4 at nu) while the infeasibility grows.
      m.predRed = 1.0;
      m.aredObj = 1.0;
      m.aredInf = -0.5;
      m.aredNu = m.aredObj + bs->meritPenalty * m.aredInf;
      m.aredLow = m.aredObj + bs->flexPenaltyLow * m.aredInf;
      m.aredHigh = m.aredNu;
      m.aredMerit = std::max(m.aredNu, m.aredLow);
      meritReductionRatio(z);
      ratios.push_back(m.redRatio);
      lows.push_back(bs->flexPenaltyLow);
      stalls.push_back(bs->flexStallCount);
    }
  });
  ASSERT_EQ(ratios.size(), 3u);
  EXPECT_DOUBLE_EQ(ratios[0], 0.5 + kEps);
  EXPECT_DOUBLE_EQ(ratios[1], 0.5 + kEps);
  EXPECT_EQ(lows[1], 1.0);
  EXPECT_EQ(stalls[1], 2);
  EXPECT_EQ(ratios[2], 1e-8);
  EXPECT_DOUBLE_EQ(lows[2], (1e-8 - 1.0) / -0.5);
  EXPECT_EQ(stalls[2], 0);
}

TEST(FlexPenaltyUpdate, LowerPenaltyMovesTowardsTheTarget) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  double low = 0, prev = 0, prevAfterRatio = 0, ratio = 0;
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_FLEX;
    BarrierMeasures &m = bs->measures;
    bs->meritPenalty = 1000.0;
    bs->flexPenaltyLow = 1.0;
    m.predRed = 0.0;
    m.aredObj = -std::exp(5.0);
    m.aredInf = 1.0;
    m.aredHigh = 1.0;
    m.redRatioHigh = 0.5;
    m.redRatioNu = 1.0;
    m.redRatioLow = 0.0;
    flexPenaltyUpdate(z);
    low = bs->flexPenaltyLow;
    prev = bs->flexPenaltyPrev;
    ratio = m.redRatio;
    m.aredMerit = m.aredNu = m.aredLow = m.aredHigh = 1.0;
    m.predRed = 1.0;
    meritReductionRatio(z);
    prevAfterRatio = bs->flexPenaltyPrev;
  });
  EXPECT_NEAR(low, 2.7182812, 1e-12);
  EXPECT_NEAR(prev, std::exp(5.0), 1e-9);
  EXPECT_EQ(ratio, 0.5);
  EXPECT_EQ(prevAfterRatio, -1.0);
}

TEST(MeritTrialValues, SingleRuleLiftsNuToTheFloor) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  double ared = 0, nu = 0, cur = 0, trial = 0;
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_SINGLE;
    z->resolvedBarMurule = ZV_BAR_MURULE_ADAPTIVE;
    bs->watchdogState = 0;
    std::copy(bs->x, bs->x + bs->numPrimal, bs->xTrial);
    std::fill(bs->conResidTrial, bs->conResidTrial + bs->numDual, 0.0);
    bs->conResidTrial[0] = 0.5;
    bs->conResidNorm = 2.0;
    bs->fBar = 1.0;
    bs->fBarTrial = 2.0;  // objective worse by 1, infeasibility better by 1.5
    bs->meritPenalty = 0.5;
    bs->penaltyFloor = 1.0;
    bs->measures.predRed = 1.0;
    meritTrialValues(z);
    ared = bs->measures.aredMerit;
    nu = bs->meritPenalty;
    cur = bs->measures.meritCur;
    trial = bs->measures.meritTrial;
  });
  EXPECT_DOUBLE_EQ(cur, 1.0 + 0.5 * 2.0);
  EXPECT_DOUBLE_EQ(trial, 2.0 + 0.5 * 0.5);
  EXPECT_EQ(nu, 1.0);
  EXPECT_DOUBLE_EQ(ared, -1.0 + 1.5);
}

// In the feasibility problem a trial residual 100 times larger raises the
// lower penalty so far that the step is no longer acceptable.
TEST(MeritTrialValues, FlexRaisesTheLowerPenaltyWhenTheResidualBlowsUp) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  double low = 0, high = 0, nu = 0, floor = 0, ared = 0;
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_FLEX;
    z->resolvedBarMurule = ZV_BAR_MURULE_ADAPTIVE;
    bs->switchMode = 1;
    bs->watchdogState = 0;
    std::copy(bs->x, bs->x + bs->numPrimal, bs->xTrial);
    std::fill(bs->conResidTrial, bs->conResidTrial + bs->numDual, 0.0);
    bs->conResidTrial[0] = 1.0;
    bs->conResidNorm = 0.01;
    bs->fBar = 1.0;
    bs->fBarTrial = 0.0;
    bs->meritPenalty = 0.5;
    bs->flexPenaltyLow = 0.2;
    bs->flexPenaltyHigh = 0.5;
    bs->penaltyFloor = 0.1;
    bs->measures.predRed = 1.0;
    meritTrialValues(z);
    low = bs->flexPenaltyLow;
    high = bs->flexPenaltyHigh;
    nu = bs->meritPenalty;
    floor = bs->penaltyFloor;
    ared = bs->measures.aredMerit;
  });
  const double t = 1.1 * (1e-8 - 1.0) / -0.99;
  EXPECT_DOUBLE_EQ(low, t);
  EXPECT_DOUBLE_EQ(high, t);
  EXPECT_DOUBLE_EQ(nu, t);
  EXPECT_DOUBLE_EQ(floor, t);
  EXPECT_DOUBLE_EQ(ared, 1.0 - 0.99 * t);
  EXPECT_LT(ared, 1e-8);
}

// A failing first pass is repeated from the saved residual only for a
// nonlinear model: the equality row's saved value shows which pass ran last.
TEST(EvaluateTrialMerit, SecondPassOnlyForNonlinearModels) {
  for (bool nonlinear : {false, true}) {
    SCOPED_TRACE(nonlinear ? "nonlinear" : "linear");
    ContextFixture zc;
    if (nonlinear) {
      zvtest::buildHs071Model(zc.get());
    } else {
      zvtest::buildBarrierExample(zc.get());
    }
    double eqResid = 0;
    int32_t eqRows = 0;
    zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
      eqRows = bs->numEqRows;
      if (eqRows == 0) return;
      std::copy(bs->x, bs->x + bs->numPrimal, bs->xTrial);
      std::copy(bs->conResid, bs->conResid + bs->numDual, bs->conResidTrial);
      bs->fBarTrial = bs->fBar;
      std::vector<double> saved(bs->conResid, bs->conResid + bs->numDual);
      saved[0] = 777.0;
      bs->measures.predRed = -1.0;  // no pass can succeed
      evaluateTrialMerit(z, saved.data());
      eqResid = bs->conResidTrial[0];
    });
    ASSERT_GT(eqRows, 0);
    if (nonlinear) {
      EXPECT_EQ(eqResid, 777.0);
    } else {
      EXPECT_NE(eqResid, 777.0);
    }
  }
}

}  // namespace
