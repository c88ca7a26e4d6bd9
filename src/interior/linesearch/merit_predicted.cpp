// Predicted reduction of the merit function along the step and the penalty
// nu it is computed with; a negative prediction clears descentOk.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "interior/state/barrier_state.h"
#include "interior/linesearch/merit.h"
#include "linalg/blas.h"
#include "output/barrier_debug_files.h"

namespace {

// Predicts how much the merit falls along stepScale * stepDir and picks the penalty for that
// prediction. A linear and a curvature term give the objective part predObj, the residual norm
// gives the feasibility part normalPredRed for direct steps, and the penalty is raised until the
// second outweighs a loss in the first. The results go to BarrierMeasures and the penalty fields,
// and the search reads descentOk before it evaluates the trial.
constexpr double kTrialPenaltyFactor = 1.5;
constexpr double kDescentPenaltyLimit = 1e10;
constexpr double kPenaltyWeightShare = 0.01;
constexpr double kCurvatureCap = 1000.0;
constexpr double kCgRadiusShare = 0.8 / 10.0;
constexpr double kMuResidFactor = 1000.0;

double dot(ZV_context *zc, const double *a, const double *b, int32_t n) {
  return n > 0 ? blasDdot(zc, n, a, 1, b, 1) : 0.0;
}

}  // namespace

bool meritVariablesOnly(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  const int32_t rule = zc->resolvedBarMurule;
  const bool quality = (rule == ZV_BAR_MURULE_QUALITY && bs->mpcFlag != 1 && bs->mpcFlag != 2) ||
                       rule == ZV_BAR_MURULE_QUALITYFC;
  // From the second counted stall on, the prediction goes back to all primal entries, slacks
  // included.
  return bs->directStepOk && quality && !(bs->globStall && bs->globStallCount >= 2);
}

void meritPredictedReduction(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  // In state 2 the prediction, penalty and descentOk stay as an earlier call left them.
  if (bs->watchdogState == 2) return;
  const bool direct = bs->directStepOk != 0;
  const bool flex = zc->resolvedBarPenaltyrule == ZV_BAR_PENRULE_FLEX;
  const double a = bs->stepScale;
  const double aP = bs->stepFracP;
  const double nuF = bs->penaltyFloor;
  const double nuA = bs->penaltyFloorAlt;
  const double cNorm = (bs->numDual > 0 ? blasDnrm2(zc, bs->numDual, bs->conResid, 1) : 0.0);
  if (direct) {
    const bool l1 = (zc->resolvedBarMurule == ZV_BAR_MURULE_QUALITY || zc->resolvedBarMurule == ZV_BAR_MURULE_QUALITYFC) &&
                    bs->mpcFlag == 3;
    m.normalPredRed = a * aP * (l1 ? bs->l1Infeasibility : cNorm);
  }
  const bool varsOnly = meritVariablesOnly(zc);
  const int32_t n = varsOnly ? bs->numVars : bs->numPrimal;
  const double gd = a * dot(zc, bs->objGrad, bs->stepDir, n);
  const double dHd = a * a * dot(zc, bs->hessProduct, bs->stepDir, n);
  if (!direct) {
    m.predObj = -gd - dHd / 2;
  } else if (dHd < 0) {
    // Negative curvature is dropped so it cannot inflate the prediction: gd = -1 and dHd = -4 give
    // 1, not 3.
    m.predObj = -gd;
  } else if (varsOnly) {
    m.predObj = -gd - dHd / 2;
  } else if (gd < kMeritEps) {
    // The cap keeps the trial penalty below from exceeding about 1000 * nuF, however large the
    // curvature is.
    m.predObj = -gd - std::min(dHd / 2, std::max(0.0, kCurvatureCap * nuF * m.normalPredRed / kTrialPenaltyFactor - gd));
  } else {
    m.predObj = -gd - std::min(dHd / 2, kCurvatureCap * gd);
  }
  // The slope is taken per unit of a * aP, the same length cutStepScale interpolates in.
  m.meritDirDeriv = gd / (a * aP);

  if (bs->numDual == 0) {
    bs->meritPenalty = 0.0;
    m.predRed = m.predObj;
    // Keeps predRed away from zero as a divisor; a predObj of exactly 0 becomes -kMeritEps.
    if (std::fabs(m.predObj) < kMeritEps) m.predRed = m.predObj > 0 ? kMeritEps : -kMeritEps;
    if (!flex) bs->flexPenaltyLow = 0.0;
    return;
  }
  double nu;
  double v;
  if (m.normalPredRed <= 0) {
    m.normalPredRed = 0.0;
    nu = nuF;
    m.predRed = m.predObj;
    v = m.predObj;
  } else {
    // With predObj = -2 and normalPredRed = 3 this gives 1, so the prediction is 1 * 3 - 2 = 1,
    // half the objective loss.
    double nuT = -kTrialPenaltyFactor * m.predObj / m.normalPredRed;
    if (direct && bs->directRetryRequest > 0 && nuT >= std::max(nuF, kDescentPenaltyLimit)) bs->descentOk = 0;
    // With nuT = 2 and a weight of 1e6, the share 1e4 is capped at 2000.
    if (bs->penaltyActive && !bs->switchEnabled)
      nuT = std::max(nuT, std::min(kPenaltyWeightShare * bs->penaltyWeight, kCurvatureCap * nuT));
    if (flex) bs->flexPenaltyHigh = std::max(bs->flexPenaltyLow, nuT);
    const bool useAlt = direct ? bs->stepCount == 0 && !varsOnly
                               : bs->stepCount == 0 && kCgRadiusShare * bs->trustRadius > m.normalStepNormSq &&
                                     kMuResidFactor * bs->muStep > bs->maxAbsConResid && nuF > nuA;
    nu = std::max(useAlt ? nuA : nuF, nuT);
    if (useAlt && flex) bs->flexPenaltyLow = std::min(bs->flexPenaltyLow, nu);
    const double p = flex ? bs->flexPenaltyHigh : nu;
    v = p * m.normalPredRed + m.predObj;
    // The floor hides a negative v, so the descent check below tests v instead of predRed.
    m.predRed = std::max(kMeritEps, v);
  }
  bs->meritPenalty = nu;
  m.meritDirDeriv -= nu * cNorm;
  if (!flex) bs->flexPenaltyLow = nu;
  if (v < 0) {
    bs->descentOk = 0;
    FILE *summary = barrierSummaryDebugFile(zc);
    if (summary != nullptr && zc->options.debug == ZV_DEBUG_PROBLEM && zc->options.outlev > 0) {
      std::fprintf(summary, direct ? "WARNING: increase direction for merit! pred = %e\n"
                                   : "WARNING: negative predicted reduction! pred = %e\n",
                   m.predRed);
    }
  }
}
