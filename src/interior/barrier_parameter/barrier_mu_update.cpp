// Barrier-parameter updates of the barrier loop. Every path ends with the
// progress floor, the cap bar_maxmu and the floor muMin; the results are mu,
// muPrev, muStep, muPow and fracToBoundary of the barrier state.
#include "interior/barrier_parameter/barrier_mu_update.h"

#include <algorithm>
#include <cmath>

#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"

namespace {

constexpr double kMonotoneFastFactor = 0.01;
constexpr double kMonotoneFactor = 0.2;
constexpr int32_t kMonotoneFastSteps = 3;
constexpr double kStallFactor = 0.8;
constexpr double kCentredTol = 1e-15;
constexpr double kCentringMax = 2.0;
constexpr double kCentringShare = 0.05;
constexpr double kAdaptiveShare = 0.1;
constexpr double kMuPowExponent = 0.4;
constexpr double kInitialMuStepShare = 0.1;

// Any one of the three conditions is enough. muProgressFloor reads the same counters: more than
// one reset drops its floor to kMuTiny, and the other two select its tighter factor.
bool forcedTiny(const BarrierState *bs) {
  return bs->muResetCount > 1 || bs->refineCount > 0 || (bs->nearlyOptimal && bs->measures.tinyObjChangeCount > 2);
}

// The safeguards come first because muStep, muPow and fracToBoundary must be derived from the
// final mu, not from the raw value of the rule.
void finishUpdate(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->mu = muSafeguards(zc, bs->mu);
  bs->muStep = bs->mu;
  bs->muPow = std::pow(bs->mu, kMuPowExponent);
  bs->fracToBoundary = fractionToBoundary(zc, bs->mu);
}

}  // namespace

double muSafeguards(ZV_context *zc, double value) { return muProgressFloor(zc, value); }

// Computes 0.1 * t^3 * avg, where t grows as the smallest product falls behind the average. With
// min 0.01 and avg 0.1, xi is 0.1, t is 0.45 and the candidate about 9.1e-4. Perfectly even
// products, or an average near 0, give t = 0, so the lower bound of the clamp decides.
double muAdaptiveCandidate(const ComplementaritySummary &comp, double r) {
  const double avg = comp.avgProduct;
  const double xi = std::fabs(avg) < kCentredTol ? 1.0 : comp.minProduct / avg;
  const double t = std::fabs(xi) < kCentredTol ? kCentringMax : std::min(kCentringShare * (1.0 - xi) / xi, kCentringMax);
  return muReferenceClamp(kAdaptiveShare * t * t * t * avg, r);
}

void barrierUpdateMu(ZV_context *zc, const ComplementaritySummary &comp) {
  BarrierState *bs = zc->barrierState;
  if (bs->initialPointPhase) {
    muAfterInitialPoint(zc);
    bs->muPrev = bs->mu;
    bs->initialPointPhase = 0;
    return;
  }
  const int32_t rule = zc->resolvedBarMurule;
  // The order of the cases matters: a forced value overrides the chosen rule, and a repeated stall
  // falls back to the monotone decrease even under the adaptive rule. A rule matched by no case
  // keeps mu, subject to the safeguards.
  if (forcedTiny(bs)) {
    bs->muPrev = bs->mu;
    bs->mu = kMuTiny;
  } else if (rule == ZV_BAR_MURULE_MONOTONE || (bs->globStall && bs->globStallCount > 1)) {
    bs->muPrev = bs->mu;
    // From mu = 0.1, a stepCount of 2 gives 0.001, while a stepCount of 3 gives 0.02.
    bs->mu *= bs->stepCount < kMonotoneFastSteps ? kMonotoneFastFactor : kMonotoneFactor;
  } else if (bs->globStall && bs->globStallCount == 1) {
    const double v = kStallFactor * std::min(comp.avgProduct, bs->measures.compErr);
    bs->mu = std::min(std::max(v, kMuTiny), kMuCeiling);
  } else if (rule == ZV_BAR_MURULE_ADAPTIVE) {
    bs->muPrev = bs->mu;
    bs->mu = muAdaptiveCandidate(comp, bs->mu);
  }
  finishUpdate(zc);
}

void muAfterInitialPoint(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX) {
    const int32_t nv = bs->numVars;
    double *r = bs->stepWork[0];
    // Builds objGrad minus the transposed Jacobian times lambda in stepWork[0], overwriting that
    // buffer. Slack entries start at 0 because the objective has no slack part.
    for (int32_t j = 0; j < bs->numPrimal; ++j) r[j] = j < nv ? bs->objGrad[j] : 0.0;
    for (int64_t k = 0; k < bs->jacNnz; ++k) r[bs->jacCol[k]] -= bs->jacValues[k] * bs->lambda[bs->jacRow[k]];
    double o = 0.0;
    for (int32_t j = 0; j < nv; ++j) o = std::max(o, std::fabs(r[j]));
    const ConeData &cones = bs->cones;
    const int32_t count = bs->numSlacks + cones.numCones;
    double a = 0.0;
    if (count > 0) {
      double sum = 0.0;
      for (int32_t i = 0; i < bs->numIneqRows; ++i) sum += std::fabs(r[nv + i]);
      // Bound slacks lie behind the inequality slacks and the whole cone block, hence the coneDim
      // offset.
      const double *bounds = r + nv + bs->numIneqRows + cones.coneDim;
      for (int32_t i = 0; i < bs->numBoundRows; ++i) sum += std::fabs(bounds[i]);
      // The cone identity picks the t entry of each cone.
      for (int32_t c = 0; c < cones.numCones; ++c) sum += std::fabs(r[nv + bs->numIneqRows + cones.coneStart[c]]);
      a = sum / count;
    }
    bs->mu = std::max({a, o, bs->maxAbsConResid});
  }
  bs->mu = muSafeguards(zc, bs->mu);
  bs->muStep = kInitialMuStepShare * bs->mu;
}
