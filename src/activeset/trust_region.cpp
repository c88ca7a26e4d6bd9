// Radius updates after a trial step: a rejection halves the trust radius
// (at most to half the step), an accepted good step widens it to 2 or 7
// times the step; the LP radius follows the LP step within [0.1 R, 7 R].
#include "activeset/trust_region.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "activeset/active_set_state.h"
#include "output/message.h"
#include "solve/optimality.h"
#include "zorvan_params.h"

namespace {

constexpr double kVeryGoodRatio = 0.9;
constexpr double kGoodRatio = 0.3;
constexpr double kVeryGoodGrowth = 7.0;
constexpr double kGoodGrowth = 2.0;
constexpr double kSqpGrowth = 2.0;
constexpr double kShrink = 0.5;
constexpr double kLpRadiusFloor = 0.1;
constexpr double kLpRadiusMargin = 1.2;
constexpr double kLpRadiusGrowth = 7.0;
constexpr double kFirstCut = 0.5;
constexpr double kLaterCut = 0.5;

}  // namespace

// MISQP mode measures the step in the maximum norm and also keeps an integer radius; otherwise the
// Euclidean norm is used and *integerRadius is written back unchanged.
void updateTrustRegion(ZV_context *zc, const TrustRegionStep &step, double *lpRadius, double *trustRadius,
                       double *integerRadius) {
  const ActiveSetState *as = zc->activeSetState;
  const bool misqp = as->misqpMode != 0;
  const double s = misqp ? step.stepNormInf : step.stepNorm;
  double delta = *trustRadius, integer = *integerRadius;
  if (step.accepted == 0) {
    // With radius 4 and a step of length 1 the new radius is 0.5, so the next step must be shorter
    // than the rejected one.
    delta = kShrink * std::min(delta, s);
    if (misqp) integer = std::floor(kShrink * std::min(integer, step.maxIntegerStep));
  } else if (step.accepted == 1) {
    if (as->sqpIteration == 0 || misqp) {
      if (step.ratio >= kVeryGoodRatio) {
        // The max means an accepted step never shrinks the radius here; a ratio below 0.3 leaves
        // it as it was.
        delta = std::max(delta, kVeryGoodGrowth * s);
        if (misqp) integer = std::max(integer, kVeryGoodGrowth * step.maxIntegerStep);
      } else if (step.ratio >= kGoodRatio) {
        delta = std::max(delta, kGoodGrowth * s);
        if (misqp) integer = std::max(integer, kGoodGrowth * step.maxIntegerStep);
      }
    } else {
      // No max with the old radius: after a short SQP step the radius can fall, for example from
      // 10 to 2 for a step of length 1.
      delta = kSqpGrowth * s;
    }
    delta = std::min(delta, DBL_MAX);
    // Rounded down to a whole number but never below 1 after an accepted step.
    if (misqp) integer = std::max(1.0, std::min(std::floor(integer), DBL_MAX));
  } else if (zc->options.debug == ZV_DEBUG_PROBLEM) {
    logMessage(zc, "Bad value for stepAccept\n");
  }
  double r = *lpRadius;
  const double t = step.stepNormInf;
  if (step.accepted == 0) {
    // A radius of 1 with t = 0.1 gives 0.1, not 0.05: one rejection cuts it at most tenfold.
    r = std::max(std::min(r, kShrink * t), kLpRadiusFloor * r);
  } else {
    const double a = std::max(kLpRadiusMargin * std::max(t, step.cauchyStepNorm), kLpRadiusFloor * r);
    // A Cauchy step cut below full length, with the LP solved, bars growth. For r = 1, t = 2 and a
    // Cauchy norm of 1, a is 2.4: r stays 1 in that case and becomes 2.4 otherwise.
    r = step.cauchyAlpha < 1.0 && step.lpSkipped == 0 ? std::min(a, r) : std::min(a, kLpRadiusGrowth * r);
  }
  *lpRadius = r;
  *trustRadius = delta;
  *integerRadius = integer;
}

void updateRadiusAfterFullSteps(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  as->skipLp = 0;
  as->fullStepRun = 0;
  std::copy(as->x, as->x + zc->pre_n, as->xStart);
  if (zc->crossoverMode != 0 && zc->options.bar_maxcrossit <= 1) as->skipLp = 1;
}

void sqpBacktrackStep(int32_t linesearch, int32_t lastStepType, double *prevMerit, double *prevAlpha,
                      double *alphaSlot, double trustRadius, double stepNorm, double slope, double meritAtZero,
                      double meritAtAlpha, int32_t *trial, double *firstFactor, double *alpha) {
  // The caller must start *trial at 0, since the count after this increment selects the first-cut
  // rule.
  ++*trial;
  const double a = *alpha;
  *alphaSlot = a;
  double next;
  if (*trial == 1) {
    // After a step of type 1 the first cut also brings the length within the trust radius: radius
    // 1 and norm 4 give 0.25 instead of 0.5.
    const double factor = lastStepType == 1 && stepNorm > 0.0 ? std::min(kFirstCut, trustRadius / stepNorm) : kFirstCut;
    *firstFactor = factor;
    next = factor * a;
  } else if (linesearch == ZV_LINESEARCH_INTERPOLATE) {
    // Needs the merit and length of the previous trial, which exist only from the second cut on;
    // they are overwritten below, after this use.
    next = cubicInterpolationStep(slope, meritAtZero, meritAtAlpha, a, *prevMerit, *prevAlpha);
  } else {
    next = kLaterCut * a;
  }
  *prevAlpha = a;
  *prevMerit = meritAtAlpha;
  *alpha = next;
}
