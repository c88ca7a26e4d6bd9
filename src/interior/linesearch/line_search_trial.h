// One trial of the barrier line search: the trial point along the step, its
// bound test and evaluation, and the rules that judge it (usability, small
// steps, acceptance).
#pragma once

#include <cstdint>

#include "context/context.h"

constexpr int32_t kStepStateBookkeeping = 12;
constexpr int32_t kStepResultAccepted = 1;

// xTrial = x + a stepDir (slacks relative, floored), with lambdaLS = lambda
// + a dualStep when withMultipliers, stepNorm, the bound test and formfc.
// workPrimal (numPrimal) receives a stepDir. -1 when formfc failed, else 0.
int evaluateLineSearchTrial(ZV_context *zc, double *workPrimal, bool withMultipliers);

// The bound test applies: honorbnds always, feasible mode, penalty
// variables or complementarity pairs.
bool trialBoundTestApplies(const ZV_context *zc);
// Bound test of xTrial: trialInterior, feasReached and trialInBounds.
void runTrialBoundTest(ZV_context *zc);

// The trial was evaluated with defined values and honours what it must.
bool trialUsable(const ZV_context *zc);
// A usable trial whose step is not absurdly long.
bool trialJudgeable(const ZV_context *zc);

// Small-step acceptance near a solution (at most 5 per solve): sets
// smallStepAccepted.
void applySmallStepRule(ZV_context *zc, double ratio);
// The trial is taken: ratio, small step, watchdog step or check, or cones
// whose kernels are not set up yet; usable is required wherever the ratio
// does not already vouch for the evaluation.
bool trialAccepted(const ZV_context *zc, double ratio, bool usable);
// Flexible penalty update, stepState 12, stepResult 1.
void acceptTrial(ZV_context *zc, double ratio);

// The evaluation limit maxfevals is reached.
bool evaluationLimitReached(const ZV_context *zc);
