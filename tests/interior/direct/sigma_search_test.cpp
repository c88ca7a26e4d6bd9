// Centering search: trial qualities against hand computations, the golden
// section on known one-dimensional qualities and the sigma interval.
#include "interior/direct/sigma_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/barrier_state_fixture.h"
#include "support/test_support.h"

namespace {

using zvtest::ContextFixture;

TEST(SigmaSearch, QualitiesByHand) {
  // The expected 0.6 is 1 minus the smaller argument, 1 - 0.4.
  EXPECT_DOUBLE_EQ(sigmaQualityRetry(0.7, 0.4), 0.6);
  // (2 * 0.5 / 4)^2 + (3 * 0.25 / 1.5)^2 + (0.3 / 1.5)^2 = 0.0625 + 0.25 + 0.04
  EXPECT_DOUBLE_EQ(sigmaQualityErrors(2.0, 4.0, 3.0, 1.5, 0.5, 0.75, 0.3), 0.3525);
  // Both are outputs that each merit call overwrites. The return value is -predObj - 2.0 * normal,
  // so a lower quality is better. In the last call a curvature of -4 would raise predObj from 1.0
  // to 1.5 if it were counted.
  double predObj = 0, normal = 0;
  // Positive curvature: q0 = -(-2 * 0.5) - 0.5 * 0.25 * 4 = 0.5; normal = 3 * 0.5.
  EXPECT_DOUBLE_EQ(sigmaQualityMerit(-2.0, 4.0, 0.5, 3.0, 2.0, &predObj, &normal), -0.5 - 2.0 * 1.5);
  EXPECT_DOUBLE_EQ(predObj, 0.5);
  EXPECT_DOUBLE_EQ(normal, 1.5);
  // Negative curvature is left out of the model.
  EXPECT_DOUBLE_EQ(sigmaQualityMerit(-2.0, -4.0, 0.5, 0.0, 2.0, &predObj, &normal), -1.0);
}

struct GoldenCase {
  std::string name;
  SigmaInterval range;
  bool retry;
  int32_t budget;
  double centre;  // quality (sigma - centre)^2 + shift
  double shift;
  double tol;     // distance of the best sigma from the centre
  // Inclusive limits; equal values, as for T = 12, pin the exact count.
  int32_t minTrials, maxTrials;
};

// The quality is a parabola, so its minimum is known and the shift only sets its sign: with -1 it
// stays negative over the whole range, for example -0.64 at 0.9.
TEST(SigmaSearch, GoldenSectionFindsTheBestSigma) {
  const std::vector<GoldenCase> cases = {
      {"inside [lo, 1]", {1e-8, 0.9}, false, kSigmaTrialsQuality, 0.3, 1.0, 0.01, 3, kSigmaTrialsMax},
      {"above 1", {0.1, 50.0}, false, kSigmaTrialsMax, 5.0, 1.0, 0.05, 3, kSigmaTrialsMax},
      {"below 0.99", {0.01, 50.0}, false, kSigmaTrialsMax, 0.2, 1.0, 0.01, 3, kSigmaTrialsMax},
      // Negative qualities stop the search after T trials, or earlier once
      // the interval is narrow.
      {"negative, T = 12", {1e-8, 0.9}, false, kSigmaTrialsQuality, 0.3, -1.0, 0.05, 12, 12},
      {"negative, T = 25", {1e-8, 0.9}, false, kSigmaTrialsMax, 0.3, -1.0, 0.01, 13, 24},
      {"retry", {1e-8, 1.0}, true, kSigmaTrialsQuality, 0.6, 1.0, 0.01, 3, kSigmaTrialsMax},
  };
  for (const GoldenCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the trial order, which the last checks of the loop rely on.
    std::vector<double> tried;
    const SigmaSearchResult r = goldenSigmaSearch(c.range, c.retry, c.budget, [&](double s) {
      tried.push_back(s);
      return (s - c.centre) * (s - c.centre) + c.shift;
    });
    EXPECT_EQ(r.trials, static_cast<int32_t>(tried.size()));
    EXPECT_GE(r.trials, c.minTrials);
    EXPECT_LE(r.trials, c.maxTrials);
    EXPECT_NEAR(r.sigma, c.centre, c.tol);
    // The returned quality must belong to the returned sigma, not to another trial.
    EXPECT_DOUBLE_EQ(r.quality, (r.sigma - c.centre) * (r.sigma - c.centre) + c.shift);
    // The limits are widened to take in 0.99 and 1, since these may be tried although hi is only
    // 0.9.
    for (double s : tried) {
      EXPECT_GE(s, std::min(c.range.lo, 0.99));
      EXPECT_LE(s, std::max(c.range.hi, 1.0));
    }
    // The first two trials show on which side of 1 to search: centre 5 gives 17 at 1 against
    // 17.0801 at 0.99, centre 0.2 gives 1.64 against 1.6241.
    if (!c.retry && c.range.hi > 1.0) {
      ASSERT_GE(tried.size(), 2u);
      EXPECT_EQ(tried[0], 1.0);
      EXPECT_EQ(tried[1], 0.99);
    }
  }
}

TEST(SigmaSearch, IntervalAndTarget) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  SigmaInterval plain{}, retry{}, zero{};
  double loIn = 0, loInZero = 0, capped = 0, floored = 0;
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    z->resolvedBarMurule = ZV_BAR_MURULE_QUALITY;
    bs->muMin = 1e-9;
    // With both errors at 0 the expected lower end rests on muMin alone.
    bs->maxAbsConResid = 0.0;
    bs->measures.statErrBarrier = 0.0;
    z->options.bar_maxmu = 1e3;
    loIn = 0.0;
    plain = sigmaSearchInterval(z, 1e-2, false, &loIn, 0.0);
    double loRetry = 0.0;
    retry = sigmaSearchInterval(z, 1e-2, true, &loRetry, 5e-3);
    loInZero = 0.0;
    // A zero average must not leak a division by zero into the interval.
    zero = sigmaSearchInterval(z, 0.0, true, &loInZero, 5e-3);
    // The product 5000 is cut to bar_maxmu; the zero product below is raised to muMin.
    capped = sigmaMuTarget(z, 10.0, 500.0);
    floored = sigmaMuTarget(z, 0.0, 0.5);
  });
  // lo = muMin / muAvg = 1e-7, hi = min(bar_maxmu / muAvg, 1000).
  EXPECT_DOUBLE_EQ(plain.lo, 1e-7);
  // 1e3 / 1e-2 would be 1e5, so the fixed limit of 1000 decides.
  EXPECT_DOUBLE_EQ(plain.hi, 1000.0);
  EXPECT_DOUBLE_EQ(loIn, 1e-9);
  // On a retry the last argument sets the upper end: 5e-3 / 1e-2.
  EXPECT_DOUBLE_EQ(retry.hi, 0.5);
  EXPECT_DOUBLE_EQ(retry.lo, 1e-7);
  EXPECT_TRUE(std::isfinite(zero.lo) && std::isfinite(zero.hi));
  EXPECT_LE(zero.lo, zero.hi);
  EXPECT_EQ(loInZero, 0.0);
  EXPECT_EQ(capped, 1e3);
  EXPECT_EQ(floored, 1e-9);
}

}  // namespace
