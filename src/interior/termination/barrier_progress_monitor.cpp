// kkt monitor: a stall when the KKT measure rises above the largest of the
// last ten values; filter monitor: a stall after more than L iterates that
// the (objective, infeasibility) filter does not accept. The signals decide
// whether the sub-problem for the current mu counts as solved and whether
// the mu update runs before the next step.
#include "interior/termination/barrier_progress_monitor.h"

#include <algorithm>
#include <cmath>

#include "interior/state/barrier_state.h"
#include "interior/barrier_parameter/mu_rules.h"
#include "zorvan.h"

namespace {

constexpr double kKktProgress = 0.9999;
constexpr int32_t kKktWarmIters = 10;
constexpr double kFilterMarginFactor = 1e-5;
constexpr int32_t kStallLimitConvexDirect = 10;
constexpr int32_t kStallLimit = 5;
constexpr int32_t kForcedAcceptedIters = 100;
constexpr double kForcedMuFloor = 1e-8;
constexpr double kMuMinShrink = 0.1;
constexpr int32_t kStallEpisodeLimit = 10;
constexpr int32_t kProxDropIters = 100;
constexpr double kMultiplierScaleCap = 1e6;
constexpr int32_t kMuResetsForced = 2;
constexpr int32_t kTinyObjChangesForced = 3;

double positive(double v) { return v > 0.0 ? v : 1.0; }

void raiseStall(BarrierState *bs) {
  // Only the first stalled iterate in a row opens an episode; later ones just lengthen
  // globStallCount.
  if (bs->globStallCount == 0) ++bs->term.stallEpisodes;
  bs->globStall = 1;
  ++bs->globStallCount;
}

void kktMonitor(ZV_context *zc, BarrierState *bs) {
  double minC = 0.0, maxC = 0.0, avg = 0.0;
  complementarityStats(zc, bs->x, bs->lambda, 1, &minC, &maxC, &avg);
  const double fs = positive(bs->measures.feasScale), os = positive(bs->measures.optScale);
  // Sum of squared relative errors: infeasibility, stationarity and average complementarity.
  // positive() replaces a zero scale by 1, so the divisions stay defined.
  const double K = std::pow(bs->feasErr / fs, 2) + std::pow(bs->measures.statErr / os, 2) + std::pow(avg / os, 2);
  double *h = bs->term.kktHistory;
  // The first iterate of a run only seeds the history; no stall is judged and the stall fields
  // stay as they are.
  if (bs->runIterCount == 0) {
    h[0] = K;
    return;
  }
  const int32_t count = std::min(zc->nIters, kKktHistoryLength);
  const double M = count > 0 ? *std::max_element(h, h + count) : K;
  // Progress means falling to 0.9999 of the largest stored value: with M = 2, K may be at most
  // 1.9998. Below ten iterations any K passes. A stalled K is not stored, so the reference M does
  // not drift upwards.
  if (kKktProgress * M >= K || zc->nIters < kKktWarmIters) {
    std::copy_backward(h, h + kKktHistoryLength - 1, h + kKktHistoryLength);
    h[0] = K;
    bs->globStall = bs->globStallCount = 0;
  } else {
    raiseStall(bs);
  }
}

// Compares (f, theta) with the stored pairs, drops the pairs it beats in
// both and stores it when no pair dominates it. Returns acceptability.
bool updateFilter(BarrierState *bs, double f, double theta, double a) {
  bool acceptable = true, dominated = false;
  int32_t kept = 0;
  for (int32_t k = 0; k < bs->filterSize; ++k) {
    const double F = bs->filterObj[k], T = bs->filterInfeas[k];
    // Against each stored pair the iterate must gain at least the margin a in objective or
    // infeasibility; one failure is enough to reject it.
    if (!(f <= F - a || theta <= T - a)) acceptable = false;
    // Dominance ignores the margin: f = F - a/2 with theta = T is not acceptable, yet no
    // domination by that pair, so it can still be stored.
    if (F <= f && T <= theta) dominated = true;
    // Survivors are compacted in place; kept never passes k, so no unread pair is overwritten.
    if (f < F && theta < T) continue;
    bs->filterObj[kept] = F;
    bs->filterInfeas[kept] = T;
    ++kept;
  }
  if (dominated) {
    bs->filterSize = kept;
    return acceptable;
  }
  // A full filter gives up its oldest pair and stays full.
  const int32_t at = kept < bs->filterCapacity ? kept : 0;
  bs->filterObj[at] = f;
  bs->filterInfeas[at] = theta;
  // With capacity 4, two survivors give at = 2 and size 3; four survivors give at = 0 and the size
  // stays 4.
  bs->filterSize = std::max(kept, at + 1);
  return acceptable;
}

void filterMonitor(ZV_context *zc, BarrierState *bs) {
  if (bs->filterObj == nullptr || bs->filterCapacity < 1) return;
  const double theta = bs->term.feasErrPresolved, f = bs->objEvalValue;
  const double fs = positive(bs->measures.feasScale), os = positive(bs->measures.optScale);
  // The margin shrinks with the larger relative error, so small gains still count near a solution:
  // errors 0.02 and 0.5 give 5e-6, and 1e-5 is the ceiling.
  const double a = kFilterMarginFactor * std::min(1.0, std::max(theta / fs, bs->optErr / os));
  const bool convexDirect = zc->convexFlag == 1 && zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT;
  const int32_t L = convexDirect ? kStallLimitConvexDirect : kStallLimit;
  bool acceptable = true;
  // With the convex initial point the second iterate replaces the first one's pair, so it is not
  // judged against it.
  const bool second = bs->runIterCount == 1 && zc->resolvedBarInitpt == ZV_BAR_INITPT_CONVEX;
  if (bs->runIterCount == 0 || second) {
    bs->filterObj[0] = f;
    bs->filterInfeas[0] = theta;
    bs->filterSize = 1;
  } else {
    acceptable = updateFilter(bs, f, theta, a);
  }
  if (acceptable) {
    bs->filterRejectCount = 0;
    bs->globStall = 0;
    bs->globStallCount = 0;
    return;
  }
  ++bs->filterRejectCount;
  // An existing stall only grows here. Otherwise it takes L + 1 rejections in a row to raise one,
  // the sixth for L = 5.
  if (bs->globStall != 0) {
    ++bs->globStallCount;
  } else if (bs->filterRejectCount > L) {
    raiseStall(bs);
    if (bs->cones.numCones > 0 && zc->resolvedBarMurule != ZV_BAR_MURULE_MONOTONE) {
      // The switch outlasts the stall: the acceptance branch clears the stall fields but does not
      // bring the earlier rule back.
      zc->resolvedBarMurule = ZV_BAR_MURULE_MONOTONE;
    }
  } else {
    bs->globStallCount = 0;
  }
}

}  // namespace

bool barrierHasSlacksOrCones(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  return bs->numIneqRows + bs->numBoundRows + bs->cones.coneDim > 0;
}

double barrierConResidMax(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  double big = 0.0;
  for (int32_t i = 0; i < bs->numDual; ++i) big = std::max(big, std::fabs(bs->conResid[i]));
  return big;
}

void barrierProgressMonitor(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (zc->options.bar_globalize == ZV_BAR_GLOBALIZE_KKT) kktMonitor(zc, bs);
  if (zc->options.bar_globalize == ZV_BAR_GLOBALIZE_FILTER) filterMonitor(zc, bs);
}

double subproblemOptScale(ZV_context *zc, double yMax) {
  const BarrierState *bs = zc->barrierState;
  double gMax = 0.0;
  for (int32_t j = 0; j < bs->numVars; ++j) gMax = std::max(gMax, std::fabs(bs->objGrad[j]));
  // With optScale 1, gMax 50 and yMax 1e9 the result is 1e6 if there are rows and the rule is not
  // monotone, and 50 under the monotone rule.
  double omega = std::max(bs->measures.optScale, gMax);
  if (bs->numDual > 0 && zc->resolvedBarMurule != ZV_BAR_MURULE_MONOTONE) {
    omega = std::max(omega, std::min(kMultiplierScaleCap, yMax));
  }
  return omega;
}

void decideSubproblemSolved(ZV_context *zc, double yMax) {
  BarrierState *bs = zc->barrierState;
  // Both tolerances scale with muStep, so they tighten as it falls: feasScale 2 and muStep 1e-3
  // give tauF = 2e-3.
  const double tauF = bs->measures.feasScale * bs->muStep;
  const double tauO = subproblemOptScale(zc, yMax) * bs->muStep;
  const double cInf = barrierConResidMax(zc);
  const bool stopped = bs->stepResult == 3 || bs->watchdogState == 1;
  bool forced = false, dropped = false;
  bool skipToMonotone = false;
  if (bs->switchMode != 0 && bs->numSlacks > 0 && cInf <= tauF && bs->acceptedCount >= kForcedAcceptedIters &&
      bs->mu > kForcedMuFloor) {
    forced = true;
    // The test further down requires mu > muMin; without lowering muMin the forced decision would
    // have no effect.
    if (bs->muMin >= bs->mu) bs->muMin = kMuMinShrink * bs->mu;
    if (stopped) {
      bs->subproblemSolved = 0;
      return;
    }
    skipToMonotone = true;
  }
  if (!skipToMonotone) {
    // Clears a long stall so the run can go on without it. stallEpisodes is kept, which bounds
    // these releases, and the zeroed acceptedCount demands another 100 accepted steps. Zeroing
    // stepCount with it keeps their difference, the rejected steps, from going negative.
    if (bs->globStall != 0 && bs->switchMode == 0 && bs->term.stallEpisodes <= kStallEpisodeLimit &&
        bs->acceptedCount >= kForcedAcceptedIters && bs->mu > bs->muMin) {
      bs->globStall = bs->globStallCount = bs->acceptedCount = bs->stepCount = 0;
    }
    // Dropping the proximal term changes the sub-problem, so from here each exit reports it as
    // solved.
    if (bs->proxActive == 1 && bs->switchMode != 0 && !stopped && cInf > tauF &&
        bs->itersKind3 >= kProxDropIters) {
      bs->proxActive = 0;
      bs->proxWeight = 0.0;
      dropped = true;
    }
    if (bs->muResetCount >= kMuResetsForced ||
        (bs->nearlyOptimal != 0 && bs->measures.tinyObjChangeCount >= kTinyObjChangesForced)) {
      forced = true;
    }
    if (stopped) {
      bs->subproblemSolved = dropped ? 1 : 0;
      return;
    }
  }
  const bool monotoneRule = zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE;
  // Outside the monotone rule or a stall of at least two iterates, forced has no influence and
  // only a dropped proximal term sets the signal.
  if (monotoneRule || (bs->globStall != 0 && bs->globStallCount > 1)) {
    if (((cInf <= tauF && bs->kktErrBarrier <= tauO) || forced) && bs->mu > bs->muMin) {
      bs->subproblemSolved = 1;
      return;
    }
  }
  bs->subproblemSolved = dropped ? 1 : 0;
}

void decideMuUpdateAllowed(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const bool monotoneRule = zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE;
  // Reads subproblemSolved, so decideSubproblemSolved must have run for this iterate. These
  // conditions win even over a solved sub-problem.
  if (bs->stepResult == 3 || bs->stepCount == 0 || !barrierHasSlacksOrCones(zc) || bs->watchdogState != 0) {
    bs->muUpdateAllowed = 0;
  } else if (bs->subproblemSolved != 0) {
    bs->muUpdateAllowed = 1;
  } else if (monotoneRule || (bs->globStall != 0 && bs->globStallCount > 1)) {
    bs->muUpdateAllowed = 0;
  } else {
    bs->muUpdateAllowed = 1;
  }
  if (bs->initialPointPhase == 0) return;
  // At the start or after a restart, a solved sub-problem ends the phase and keeps the decision
  // above; an unsolved one holds mu.
  if (zc->nIters == 0 || bs->restartCode != 0) {
    if (bs->subproblemSolved != 0) {
      bs->initialPointPhase = 0;
    } else {
      bs->muUpdateAllowed = 0;
    }
  } else {
    // Overrides the decision above, including a 0 set for a failed step, and leaves the phase
    // active.
    bs->muUpdateAllowed = 1;
  }
}
