// Cone part of the corrector right-hand side on a hand-laid barrier state:
// one variable, one inequality slack and the cones {3, 2}, checked against
// hand computations at points whose scaling point is known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_kernels.h"
#include "interior/direct/corrector_rhs.h"
#include "linalg/random.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using Vec = std::vector<double>;

constexpr double kTol = 1e-13;
// Primal layout: x0, the slack, cone 0 (3 entries), cone 1 (2 entries);
// rows: the inequality row, then the five cone rows.
constexpr int kPrimal = 7, kDual = 6, kConeX = 2, kConeZ = 1;

class ConeRhsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zc_ = ctx_.get();
    bs_ = ensureBarrierState(zc_);
    bs_->numVars = 1;
    bs_->numIneqRows = 1;
    bs_->numSlacks = 1;
    bs_->numPrimal = kPrimal;
    bs_->numDual = kDual;
    bs_->numConRows = kDual;
    ConeData &cd = bs_->cones;
    cd.numCones = 2;
    allocInts(zc_, &cd.coneStart, 3);
    cd.coneStart[1] = 3;
    cd.coneStart[2] = cd.coneDim = 5;
    for (double **p : {&cd.coneW, &cd.coneSqrtS, &cd.coneSqrtW, &cd.coneIdentity}) allocDoubles(zc_, p, 5);
    allocDoubles(zc_, &cd.coneDetW, 2);
    cd.coneS = x_.data() + kConeX;
    cd.coneZ = lambda_.data() + kConeZ;
  }

  // Sets the cone parts of x and lambda and the scaling point they give.
  void setPoint(const Vec &s, const Vec &z) {
    std::copy(s.begin(), s.end(), x_.begin() + kConeX);
    std::copy(z.begin(), z.end(), lambda_.begin() + kConeZ);
    SOConeScalingPoint(zc_);
  }

  Vec rhs(double muT, int32_t callIndex, int32_t rule, int32_t *stop) {
    Vec out(kPrimal + kDual, 7.0);
    *stop = -1;
    rhs2ndsystem(zc_, muT, 0.5, 0.8, callIndex, 0, 1, kDual, kPrimal, kDual, 1, 0, 0, x_.data(), lambda_.data(),
                 dx_.data(), dl_.data(), out.data(), rule, stop);
    return out;
  }

  static Vec cone(const Vec &r) { return Vec(r.begin() + kConeX, r.begin() + kPrimal); }

  zvtest::ContextFixture ctx_;
  ZV_context *zc_ = nullptr;
  BarrierState *bs_ = nullptr;
  Vec x_ = Vec(kPrimal, 0.0), lambda_ = Vec(kDual, 0.0), dx_ = Vec(kPrimal, 0.0), dl_ = Vec(kDual, 0.0);
};

void expectNear(const Vec &got, const Vec &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], kTol) << "entry " << k;
}

// Mehrotra corrector (damped: -alphaP alphaD = -0.4, full: -1) at s = z =
// (2, 1, 0) in cone 0 (scaling point e) and s = (4, 0), z = (1, 0) in cone 1
// (scaling point 2e): tau s^-1 + factor P(w^-1/2) (v^-1 o (P(w^-1/2) dx o P(w^1/2) dz)).
TEST_F(ConeRhsTest, MehrotraTermsMatchHandComputation) {
  setPoint({2.0, 1.0, 0.0, 4.0, 0.0}, {2.0, 1.0, 0.0, 1.0, 0.0});
  x_[1] = 2.0;  // slack 2, multiplier 0.5, relative step 0.1, multiplier step 0.2
  lambda_[0] = 0.5;
  dx_ = {9.0, 0.1, 0.5, 0.2, -0.1, 0.4, 0.2};
  dl_ = {0.2, 0.3, -0.4, 0.2, 0.1, -0.3};
  struct {
    int32_t rule;
    Vec cone;
    double slack;
  } cases[] = {
      {ZV_BAR_MURULE_DAMPMPC, {0.104 / 3, 0.032 / 3, -0.056 / 3, 0.027, 0.01}, 0.1 - 0.4 * 0.04},
      {ZV_BAR_MURULE_FULLMPC, {-0.04 / 3, 0.23 / 3, -0.14 / 3, 0.03, 0.025}, 0.1 - 0.04},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rule);
    int32_t stop = -1;
    const Vec r = rhs(0.1, 1, c.rule, &stop);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_NEAR(r[1], c.slack, kTol);
    expectNear(cone(r), c.cone);
    for (int i = kPrimal; i < kPrimal + kDual; ++i) EXPECT_EQ(r[i], 0.0);
  }
}

// Gondzio correctors at s = e in both cones, z = e in cone 0 and 4e in cone
// 1, no step: the scaled complementarity is 1 and 4, so a cone outside
// [0.1 mu_t, 10 mu_t] gets tau s^-1 - 0.4 z (tau its band edge), one inside
// the band a zero block, and only cones or slacks outside the band clear stop.
TEST_F(ConeRhsTest, GondzioBandPerCone) {
  setPoint({1.0, 0.0, 0.0, 1.0, 0.0}, {1.0, 0.0, 0.0, 4.0, 0.0});
  x_[1] = 1.0;
  lambda_[0] = 1.0;  // slack product 1
  struct {
    double muT;
    Vec cone;
    double slack;
    int32_t stop;
  } cases[] = {
      {1.0, {0, 0, 0, 0, 0}, 0.0, 1},          // everything inside the band
      {0.3, {0, 0, 0, 3.0 - 1.6, 0}, 0.0, 0},  // cone 1 above 10 mu_t
      {10.0, {1.0 - 0.4, 0, 0, 0, 0}, 0.0, 0}, // cone 0 and the slack at 0.1 mu_t
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.muT);
    int32_t stop = -1;
    const Vec r = rhs(c.muT, 2, ZV_BAR_MURULE_DAMPMPC, &stop);
    EXPECT_EQ(stop, c.stop);
    EXPECT_NEAR(r[1], c.slack, kTol);
    expectNear(cone(r), c.cone);
  }
}

// Centering rules (and the retry, which asks for rule quality): mu_t x^-1
// in every cone, so that x o rhs = mu_t e, at random interior points.
TEST_F(ConeRhsTest, CenteringTargetInvertsTheConePoint) {
  int32_t state = 4711;
  Vec s(5);
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t b = bs_->cones.coneStart[k], e = bs_->cones.coneStart[k + 1];
    double norm2 = 0.0;
    for (int32_t i = b + 1; i < e; ++i) {
      s[i] = 2.0 * randomUniform(&state) - 1.0;
      norm2 += s[i] * s[i];
    }
    s[b] = std::sqrt(norm2) + 0.2 + randomUniform(&state);
  }
  setPoint(s, s);
  x_[1] = 3.0;
  for (int32_t rule : {ZV_BAR_MURULE_PROBING, ZV_BAR_MURULE_QUALITY, ZV_BAR_MURULE_QUALITYFC}) {
    SCOPED_TRACE(rule);
    int32_t stop = -1;
    const Vec r = rhs(0.25, 1, rule, &stop);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(r[1], 0.25);
    const Vec c = cone(r);
    for (int32_t k = 0; k < 2; ++k) {
      const int32_t b = bs_->cones.coneStart[k], e = bs_->cones.coneStart[k + 1];
      double dot = 0.0;
      for (int32_t i = b; i < e; ++i) dot += s[i] * c[i];
      EXPECT_NEAR(dot, 0.25, kTol);
      for (int32_t i = b + 1; i < e; ++i) EXPECT_NEAR(s[b] * c[i] + c[b] * s[i], 0.0, kTol);
    }
  }
}

}  // namespace
