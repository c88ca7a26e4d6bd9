// Trial points of the barrier line search and the rules shared by its
// variants: the bound test, usability, small-step acceptance and the
// acceptance test of a judged trial.
#include "interior/linesearch/line_search_trial.h"

#include <algorithm>
#include <cmath>

#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/merit.h"
#include "linalg/blas.h"
#include "zorvan.h"

namespace {

// Builds a trial point along the step, evaluates it and judges the result. evaluateLineSearchTrial
// leaves the point, its values and its flags in BarrierState, where the later tests read them. A
// search checks usability, has the merit computed, passes the ratio to applySmallStepRule and then
// asks trialAccepted; that order matters because acceptance reads the smallStepAccepted flag the
// rule sets. acceptTrial publishes the outcome through stepState and stepResult.
constexpr double kStepNormCap = 1e20;
constexpr double kSmallKktError = 1e-4;
constexpr double kSmallScaledKktError = 1e-6;
constexpr double kMeritSlack = 1e-4;
constexpr double kSmallStepShare = 1e-4;
constexpr int32_t kSmallStepAcceptLimit = 4;  // counts above it accept no more

bool feasibleModeActive(const BarrierState *bs) { return bs->feasModeAllowed != 0 && bs->feasMode != 0; }

// The merit did not rise by more than a relative 1e-4.
bool meritNotWorse(const BarrierMeasures &m) { return m.meritTrial < m.meritCur + kMeritSlack * std::fabs(m.meritCur); }

}  // namespace

bool trialBoundTestApplies(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  return zc->resolvedHonorbnds == ZV_HONORBNDS_ALWAYS || feasibleModeActive(bs) || bs->penaltyActive != 0 ||
         bs->hasComplementarity != 0;
}

void runTrialBoundTest(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  checkBoundInteriority(zc, zc->pre_n, bs->penaltyVarsEnd, bs->xTrial, zc->pre_xLoBnds, zc->pre_xUpBnds,
                        zc->pre_xBoundKind, &bs->trialInterior, &bs->feasReached, 0.0);
}

int evaluateLineSearchTrial(ZV_context *zc, double *workPrimal, bool withMultipliers) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  const double a = bs->stepScale;
  std::copy(bs->x, bs->x + np, bs->xTrial);
  for (int32_t i = 0; i < np; ++i) workPrimal[i] = a * bs->stepDir[i];
  buildTrialPoint(zc, 1, bs->numVars, np, workPrimal, bs->xTrial);
  if (withMultipliers) {
    for (int32_t i = 0; i < nd; ++i) bs->lambdaLS[i] = bs->lambda[i] + a * bs->dualStep[i];
  }
  bs->stepNorm = bs->numVars > 0 ? a * blasDnrm2(zc, bs->numVars, bs->stepDir, 1) : 0.0;
  // Both flags are preset so that a bound failure of the previous trial does not carry over to
  // this one.
  bs->evalTrial = 1;
  bs->trialInBounds = 1;
  if (trialBoundTestApplies(zc)) {
    runTrialBoundTest(zc);
    if (bs->trialInBounds == 0) bs->evalTrial = 0;
  }
  // A trial outside its bounds returns 0 without calling formfc, so fBarTrial and conResidTrial
  // still hold earlier values; callers must check evalTrial besides the return code.
  if (bs->evalTrial == 0) return 0;
  return formfc(zc, bs->xTrial, &bs->fBarTrial, bs->conResidTrial) != 0 ? -1 : 0;
}

bool trialUsable(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  if (feasibleModeActive(bs) && bs->feasReached == 0) return false;
  if (bs->conHonorBnds != 0 && bs->feasMode != 0 && bs->honoredConsFeasible == 0) return false;
  return bs->evalTrial != 0 && bs->trialInBounds != 0 && bs->evalDefined != 0;
}

bool trialJudgeable(const ZV_context *zc) {
  // A NaN norm fails the comparison as well, so such a step is not judgeable.
  return trialUsable(zc) && zc->barrierState->stepNorm < std::max(kStepNormCap, zc->options.bndrange);
}

void applySmallStepRule(ZV_context *zc, double ratio) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  const double kktError = std::max(bs->feasErr, bs->optErr);
  // The second limit grows with optScale: at 999 it is 1e-3, looser than the fixed 1e-4.
  const bool nearSolution = kktError < kSmallKktError || kktError < (m.optScale + 1.0) * kSmallScaledKktError;
  const bool small = ratio < kAcceptRatio && bs->evalDefined != 0 && nearSolution && meritNotWorse(m) &&
                     bs->stepNorm < (bs->xNorm + 1.0) * kSmallStepShare &&
                     bs->smallStepAcceptCount <= kSmallStepAcceptLimit;
  m.smallStepAccepted = small ? 1 : 0;
  if (small) ++bs->smallStepAcceptCount;
}

bool trialAccepted(const ZV_context *zc, double ratio, bool usable) {
  const BarrierState *bs = zc->barrierState;
  const BarrierMeasures &m = bs->measures;
  // These grounds do not consult usable, so a caller must have set ratio to -1 and cleared
  // smallStepAccepted for an unusable trial.
  if (ratio >= kAcceptRatio || m.smallStepAccepted != 0 || bs->watchdogState == 1) return true;
  if (!usable) return false;
  // In state 2 a slight rise passes: with meritCur at -100, a trial merit below -99.99 is taken.
  if (bs->watchdogState == 2 && meritNotWorse(m)) return true;
  return bs->cones.numCones > 0 && bs->cones.coneReady == 0;
}

void acceptTrial(ZV_context *zc, double ratio) {
  BarrierState *bs = zc->barrierState;
  // Steps taken on other grounds have a ratio below kAcceptRatio and leave the flexible penalty
  // untouched.
  if (zc->resolvedBarPenaltyrule == ZV_BAR_PENRULE_FLEX && ratio >= kAcceptRatio) flexPenaltyUpdate(zc);
  bs->stepState = kStepStateBookkeeping;
  bs->stepResult = kStepResultAccepted;
}

bool evaluationLimitReached(const ZV_context *zc) {
  // A maxfevals of zero or less means no limit.
  return zc->options.maxfevals > 0 && zc->nFCEvals >= zc->options.maxfevals;
}
