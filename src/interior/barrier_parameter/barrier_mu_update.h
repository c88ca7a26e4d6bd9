// Barrier-parameter updates of the barrier loop: the value after the
// initial-point phase, forced tiny values, the monotone and adaptive rules,
// the stall entry and the safeguards every rule ends with.
#pragma once

#include "context/context.h"
#include "interior/barrier_parameter/mu_rules.h"

// Smallest, average complementarity product of the current iterate (as the
// complementarity measure of the direct step gives them).
struct ComplementaritySummary {
  double minProduct;
  double avgProduct;
};


// max(value, progress floor), then at most bar_maxmu, then at least muMin.
double muSafeguards(ZV_context *zc, double value);
// The adaptive candidate from comp, clamped to the bounds given by the
// reference value r (safeguards not applied).
double muAdaptiveCandidate(const ComplementaritySummary &comp, double r);
// Updates mu (and muPrev, muStep, muPow, fracToBoundary) for the next
// barrier subproblem; comp describes the current complementarity.
void barrierUpdateMu(ZV_context *zc, const ComplementaritySummary &comp);
// mu when the initial-point phase ends (convex initial point: the largest of
// the average slack residual, the largest variable residual and V), then
// the safeguards; muStep = 0.1 mu.
void muAfterInitialPoint(ZV_context *zc);
