// Step lengths to the boundary on a hand-laid barrier state: two variables,
// one equality row, one inequality slack and one bound slack.
#include "interior/barrier_steplength.h"

#include <gtest/gtest.h>

#include <vector>

#include "interior/barrier_state.h"
#include "support/test_support.h"

namespace {

// One table row: the step to take and the lengths expected for it. alphaP and alphaD are the
// primal and dual lengths, alpha is the smaller of the two, and perP and perD hold one length per
// slack.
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

// The primal vector is x0, x1 and then two slacks (4 entries); the dual vector is the equality,
// inequality and bound rows (3 entries). Slack i is paired with multiplier 1 + i.
class StepLengthTest : public ::testing::Test {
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
  // The state only borrows the fixture's vectors, which are destroyed before ctx_. Clearing the
  // pointers here keeps the context's cleanup away from memory it does not own.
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

TEST_F(StepLengthTest, RatioTestsAndBoundCut) {
  const std::vector<double> x{1.0, 2.0, 1.0, 1.0}, lambda{7.0, 2.0, 4.0};
  // In "fraction kept" the bound slack 1 with step -2 allows 0.995 / 2 = 0.4975, and its
  // multiplier 4 with step -8 allows 0.995 * 4 / 8, the same. In "lower bound cut" x0 = 1 with
  // step -4 reaches 0 at 0.25; that shortens alphaP but leaves perP at 1, since no slack limits
  // the step.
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
    // The cases share one state, so honor_ and both mode fields are rewritten on each pass.
    honor_[0] = c.honor0;
    bs_->feasModeAllowed = c.feasMode;
    bs_->feasMode = c.feasMode;
    // The expected lengths are positive, so an output left unwritten shows up as -1.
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

// The expected values follow 1 minus the largest of mu, feasErr and optErr, with 0.995 as the
// floor: errors 1e-4 and 2e-4 give 0.9998, while mu = 0.9 would give 0.1 and is lifted to 0.995.
TEST_F(StepLengthTest, FractionToBoundaryNeverBelowFloor) {
  struct {
    double mu, feasErr, optErr, tau;
  } cases[] = {{0.9, 0, 0, 0.995}, {1e-3, 0, 0, 0.999}, {1e-8, 1e-4, 2e-4, 0.9998}, {1e-8, 5.0, 0, 0.995}};
  for (const auto &c : cases) {
    bs_->feasErr = c.feasErr;
    bs_->optErr = c.optErr;
    EXPECT_DOUBLE_EQ(fractionToBoundary(ctx_.get(), c.mu), c.tau);
  }
}

}  // namespace
