// Step lengths to the boundary, corrector right-hand sides and barrier
// targets on hand-laid barrier states: two variables, one equality row, one
// inequality slack and one bound slack; a slack with two cones.
#include "interior/linesearch/barrier_steplength.h"
#include "interior/direct/corrector_rhs.h"
#include "interior/barrier_parameter/mu_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

struct StepCase {
  const char *name;
  double tau;
  std::vector<double> dx;  // x0, x1, slack steps (relative)
  std::vector<double> dl;  // equality, inequality, bound multipliers
  int honor0;              // x0 must honour [0, inf)
  int feasMode;            // stay-feasible mode (honours x1 too)
  double alpha, alphaP, alphaD;
  std::vector<double> perP, perD;
};

class TwoSlackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZV_context *zc = ctx_.get();
    zc->pre_n = 2;
    bs_ = ensureBarrierState(zc);
    bs_->numVars = 2;
    bs_->numEqRows = 1;
    bs_->numIneqRows = 1;
    bs_->numBoundRows = 1;
    bs_->numSlacks = 2;
    bs_->numPrimal = 4;
    bs_->numDual = 3;
    bs_->penaltyVarsEnd = 2;
    bs_->varHonorBounds = honor_.data();
    bs_->xLoBarrier = lo_.data();
    bs_->xUpBarrier = up_.data();
  }
  void TearDown() override {
    bs_->varHonorBounds = nullptr;
    bs_->xLoBarrier = nullptr;
    bs_->xUpBarrier = nullptr;
  }

  zvtest::ContextFixture ctx_;
  BarrierState *bs_ = nullptr;
  std::vector<int32_t> honor_{0, 0};
  std::vector<double> lo_{0.0, -1e30};
  std::vector<double> up_{1e30, 3.0};
};

TEST_F(TwoSlackTest, RatioTestsAndBoundCut) {
  const std::vector<double> x{1.0, 2.0, 1.0, 1.0}, lambda{7.0, 2.0, 4.0};
  const StepCase cases[] = {
      {"only increasing steps", 0.995, {1, 1, 0.5, 2}, {-5, 1, 3}, 0, 0, 1, 1, 1, {1, 1}, {1, 1}},
      {"tau 1 reaches the boundary", 1.0, {0, 0, -1, 0}, {0, -4, 0}, 0, 0, 0.5, 1, 0.5, {1, 1}, {0.5, 1}},
      {"fraction kept", 0.995, {0, 0, 0, -2}, {0, 0, -8}, 0, 0, 0.4975, 0.4975, 0.4975, {1, 0.4975}, {1, 0.4975}},
      {"lower bound cut", 1.0, {-4, 0, 0, 0}, {0, 0, 0}, 1, 0, 0.25, 0.25, 1, {1, 1}, {1, 1}},
      {"infinite bound not cut", 1.0, {100, -100, 0, 0}, {0, 0, 0}, 1, 0, 1, 1, 1, {1, 1}, {1, 1}},
      {"stay-feasible mode cuts the upper bound", 1.0, {0, 4, 0, 0}, {0, -1, 0}, 0, 1, 0.25, 0.25, 1, {1, 1}, {1, 1}},
      {"unhonoured bound not cut", 1.0, {-4, 4, 0, 0}, {0, 0, 0}, 0, 0, 1, 1, 1, {1, 1}, {1, 1}},
  };
  for (const StepCase &c : cases) {
    SCOPED_TRACE(c.name);
    honor_[0] = c.honor0;
    bs_->feasModeAllowed = c.feasMode;
    bs_->feasMode = c.feasMode;
    double alpha = -1, alphaP = -1, alphaD = -1;
    std::vector<double> perP(2, -1), perD(2, -1);
    barrierStepLength(ctx_.get(), c.tau, x.data(), c.dx.data(), lambda.data(), c.dl.data(), &alpha, &alphaP,
                      &alphaD, perP.data(), perD.data());
    EXPECT_DOUBLE_EQ(alpha, c.alpha);
    EXPECT_DOUBLE_EQ(alphaP, c.alphaP);
    EXPECT_DOUBLE_EQ(alphaD, c.alphaD);
    for (int i = 0; i < 2; ++i) {
      EXPECT_DOUBLE_EQ(perP[i], c.perP[i]);
      EXPECT_DOUBLE_EQ(perD[i], c.perD[i]);
    }
    // The per-slack outputs are optional.
    barrierStepLength(ctx_.get(), c.tau, x.data(), c.dx.data(), lambda.data(), c.dl.data(), &alpha, &alphaP,
                      &alphaD, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(alpha, c.alpha);
  }
}

TEST_F(TwoSlackTest, FractionToBoundaryNeverBelowFloor) {
  struct {
    double mu, feasErr, optErr, tau;
  } cases[] = {{0.9, 0, 0, 0.995}, {1e-3, 0, 0, 0.999}, {1e-8, 1e-4, 2e-4, 0.9998}, {1e-8, 5.0, 0, 0.995}};
  for (const auto &c : cases) {
    bs_->feasErr = c.feasErr;
    bs_->optErr = c.optErr;
    EXPECT_DOUBLE_EQ(fractionToBoundary(ctx_.get(), c.mu), c.tau);
  }
}

// Slack parts of the corrector right-hand side; x holds the two slacks at
// positions 2 and 3, their multipliers sit at rows 1 and 2.
TEST_F(TwoSlackTest, CorrectorTargets) {
  struct Case {
    const char *name;
    int32_t rule, callIndex, forced;
    double muT, alphaP, alphaD;
    std::vector<double> s, ds, lam, dlam;
    std::vector<double> want;  // slack entries of rhs
    int32_t stop;
  };
  const Case cases[] = {
      // v = dlambda s ds = 1 and -1.5: mu_t - alphaP alphaD v.
      {"damped Mehrotra", ZV_BAR_MURULE_DAMPMPC, 1, 0, 0.3, 0.5, 0.8, {2, 1}, {-0.5, 0.5}, {1, 1}, {-1, -3},
       {0.3 - 0.4, 0.3 + 0.4 * 1.5}, 0},
      {"full Mehrotra", ZV_BAR_MURULE_FULLMPC, 1, 0, 0.3, 0.5, 0.8, {2, 1}, {-0.5, 0.5}, {1, 1}, {-1, -3},
       {0.3 - 1.0, 0.3 + 1.5}, 0},
      {"centering", ZV_BAR_MURULE_QUALITY, 1, 0, 0.3, 0.5, 0.8, {2, 1}, {-0.5, 0.5}, {1, 1}, {-1, -3}, {0.3, 0.3}, 0},
      // Gondzio: products 1 and 2 at the trial point (no step).
      {"product exactly at the lower edge", ZV_BAR_MURULE_DAMPMPC, 2, 0, 10, 0.2, 0.2, {1, 2}, {0, 0}, {1, 1},
       {0, 0}, {0, 0}, 0},
      {"all products inside the band", ZV_BAR_MURULE_DAMPMPC, 2, 0, 5, 0.2, 0.2, {1, 2}, {0, 0}, {1, 1}, {0, 0},
       {0, 0}, 1},
      {"products above the band", ZV_BAR_MURULE_FULLMPC, 3, 0, 0.1, 0.2, 0.2, {1, 2}, {0, 0}, {1, 1}, {0, 0},
       {0, -1}, 0},
      // Trial lengths min(1, 1.5 a + 0.3) = 0.6: products 0.4 s times 0.4 = 0.16, 0.32.
      {"forced corrector at the trial point", ZV_BAR_MURULE_MONOTONE, 1, 1, 10, 0.2, 0.2, {1, 2}, {-1, -1},
       {1, 1}, {-1, -1}, {1 - 0.16, 1 - 0.32}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> x{1, 1, c.s[0], c.s[1]}, dx{5, 5, c.ds[0], c.ds[1]};
    const std::vector<double> lambda{7, c.lam[0], c.lam[1]}, dl{3, c.dlam[0], c.dlam[1]};
    std::vector<double> rhs(7, 42.0);
    int32_t stop = -1;
    rhs2ndsystem(ctx_.get(), c.muT, c.alphaP, c.alphaD, c.callIndex, c.forced, 2, 2, 4, 3, 2, 0, 1, x.data(),
                 lambda.data(), dx.data(), dl.data(), rhs.data(), c.rule, &stop);
    EXPECT_EQ(stop, c.stop);
    EXPECT_NEAR(rhs[2], c.want[0], 1e-14);
    EXPECT_NEAR(rhs[3], c.want[1], 1e-14);
    for (int i : {0, 1, 4, 5, 6}) EXPECT_EQ(rhs[i], 0.0) << i;
  }
}

// Slacks 1 and 2 with multipliers 1 and 2 (S = 5); the predictor halves the
// first slack and the multipliers: S_aff = 0.25 + 2, alpha_aff = 1.
TEST_F(TwoSlackTest, MehrotraAndAdaptiveTargets) {
  ZV_context *zc = ctx_.get();
  zc->resolvedBarMurule = ZV_BAR_MURULE_DAMPMPC;
  bs_->muResetCount = 2;  // progress floor at its least
  const std::vector<double> x{1, 1, 1, 2}, dx{0, 0, -0.5, 0}, lambda{7, 1, 2}, dl{0, -0.5, -1};
  std::vector<double> work(7);
  double minP = 0, maxP = 0, avg = 0;
  EXPECT_DOUBLE_EQ(complementarityStats(zc, x.data(), lambda.data(), 1, &minP, &maxP, &avg), 5.0);
  EXPECT_DOUBLE_EQ(minP, 1.0);
  EXPECT_DOUBLE_EQ(maxP, 4.0);
  EXPECT_DOUBLE_EQ(avg, 2.5);
  // With the flag clear each product is capped by its slack.
  EXPECT_DOUBLE_EQ(complementarityStats(zc, x.data(), lambda.data(), 0, &minP, &maxP, &avg), 3.0);
  struct {
    double muPrev, target;
  } cases[] = {{0.1, std::pow(2.25 / 5.0, 3) * 5.0 / 2.0}, {1e-12, 1e-4}};
  for (const auto &c : cases) {
    double target = 0, aP = 0, aD = 0;
    muMehrotraRule(zc, 5.0, x.data(), lambda.data(), dx.data(), dl.data(), &target, c.muPrev, work.data(), &aP,
                   &aD);
    EXPECT_DOUBLE_EQ(aP, 1.0);
    EXPECT_DOUBLE_EQ(aD, 1.0);
    EXPECT_NEAR(target, c.target, 1e-15 * c.target);
  }
  // Adaptive: xi = 0.4, t = 0.075, candidate 0.1 t^3 avg; perfectly centred
  // products give 0 and the lower bound decides.
  double mu = 0;
  muAdaptiveRule(zc, x.data(), lambda.data(), &mu, 0.1);
  EXPECT_NEAR(mu, 0.1 * std::pow(0.075, 3) * 2.5, 1e-18);
  const std::vector<double> centred{7, 1, 0.5};
  muAdaptiveRule(zc, x.data(), centred.data(), &mu, 0.1);
  EXPECT_DOUBLE_EQ(mu, 1e-9);
  // Never above bar_maxmu.
  zc->options.bar_maxmu = 1e-3;
  EXPECT_DOUBLE_EQ(muClampToReference(zc, 5.0, 1.0), 1e-3);
}

// One variable, one inequality slack (s = 1, lambda = 1) and cones of sizes
// 3 and 2 with x = (2, 1, 0), (4, 0) and z = (2, -1, 0), (1, 0): the
// products are 1, 3 and 4. Under a zero predictor the affine point is the
// current one, so the target is their average 8/3; the off-axis entry -1 of
// the first cone multiplier is legitimate and must not be cut to 0 (which
// gave the products 1, 4, 4 and the target (9/8)^3 8/3).
TEST(MehrotraTarget, ConeMultipliersKeepTheirOffAxisEntries) {
  zvtest::ContextFixture ctx;
  ZV_context *zc = ctx.get();
  zc->pre_n = 1;
  zc->resolvedBarMurule = ZV_BAR_MURULE_DAMPMPC;
  BarrierState *bs = ensureBarrierState(zc);
  bs->muResetCount = 2;  // progress floor at its least
  ConeData &cd = bs->cones;
  cd.numCones = 2;
  allocInts(zc, &cd.coneStart, 3);
  cd.coneStart[0] = 0, cd.coneStart[1] = 3, cd.coneStart[2] = 5;
  cd.coneDim = 5;
  bs->numVars = 1;
  bs->numIneqRows = 1;
  bs->numSlacks = 1;
  bs->numPrimal = 7;
  bs->numDual = 6;
  bs->penaltyVarsEnd = 1;
  bs->fracToBoundary = 0.995;
  const std::vector<double> x{0.5, 1, 2, 1, 0, 4, 0}, lambda{1, 2, -1, 0, 1, 0};
  const std::vector<double> dx(7, 0.0), dl(6, 0.0);
  double minP = 0, maxP = 0, avg = 0;
  const double sum = complementarityStats(zc, x.data(), lambda.data(), 1, &minP, &maxP, &avg);
  ASSERT_DOUBLE_EQ(sum, 8.0);
  std::vector<double> work(13);
  double target = 0, aP = 0, aD = 0;
  muMehrotraRule(zc, sum, x.data(), lambda.data(), dx.data(), dl.data(), &target, 1.0, work.data(), &aP, &aD);
  EXPECT_DOUBLE_EQ(aP, 1.0);
  EXPECT_DOUBLE_EQ(aD, 1.0);
  EXPECT_DOUBLE_EQ(target, 8.0 / 3.0);
}

TEST_F(TwoSlackTest, TargetFollowsTheStepHistory) {
  ZV_context *zc = ctx_.get();
  struct {
    const char *name;
    int32_t shortRun;
    double newest, older, target;
  } cases[] = {
      {"short steps raise it", 3, 0.02, 0.5, 1e-4 / 0.2}, {"all long lower it", 0, 1.0, 1.0, 1e-6},
      {"three long lower it less", 0, 1.0, 0.5, 1e-5},    {"mixed keep it", 0, 0.5, 1.0, 1e-4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 10; ++i) bs_->stepFracHistory[i] = i < 3 ? c.newest : c.older;
    bs_->shortStepRun = c.shortRun;
    bs_->muTarget = 1e-4;
    muTargetFromStepHistory(zc);
    EXPECT_NEAR(bs_->muTarget, c.target, 1e-15 * c.target);
  }
}

}  // namespace
