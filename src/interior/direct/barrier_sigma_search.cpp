// Centering search of the direct step: tries steps stepDirAff + sigma
// stepDirCorr over the sigma interval, keeps the one of best quality and
// leaves its step, step lengths, muTarget and fraction to the boundary.
#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_hessian.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/cones/cone_steplength.h"
#include "interior/direct/direct_step_table.h"
#include "interior/barrier_parameter/mu_rules.h"
#include "interior/direct/sigma_search.h"
#include "zorvan.h"

namespace {

double dotN(const double *a, const double *b, int32_t n) {
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// Hessian parts over the variables: aHa, aHc and cHc of the affine (a) and
// centering (c) steps; all 0 on a linear model or a failed product.
struct CurvatureParts {
  double aa = 0.0, ac = 0.0, cc = 0.0;
};

CurvatureParts curvatureParts(ZV_context *zc, const double *aff, const double *corr) {
  BarrierState *bs = zc->barrierState;
  CurvatureParts c;
  if (zc->pre_isLinear) return c;
  double *ha = bs->stepWork[1], *hc = bs->stepWork[2];
  if (barrierHessVecProduct(zc, bs->x, bs->lambda, aff, ha) || barrierHessVecProduct(zc, bs->x, bs->lambda, corr, hc))
    return c;
  const int32_t n = bs->numVars;
  c.aa = dotN(aff, ha, n);
  c.ac = 0.5 * (dotN(corr, ha, n) + dotN(aff, hc, n));
  c.cc = dotN(corr, hc, n);
  return c;
}

// Average complementarity at the point the step lengths reach (slacks
// relative and clipped, infeasible cone points zeroed, multipliers as is).
double trialAverage(ZV_context *zc, double alphaP, double alphaD) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  double *xa = bs->kktVectors[1], *la = xa + np;
  for (int32_t j = 0; j < np; ++j) xa[j] = bs->x[j] + alphaP * bs->stepDir[j];
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t p = slackPosition(zc, i);
    xa[p] = std::max(bs->x[p] * (1.0 + alphaP * bs->stepDir[p]), 0.0);
  }
  if (bs->cones.numCones > 0) SOConeSetInfeasibleToZero(zc, xa + bs->numVars + bs->numIneqRows);
  for (int32_t i = 0; i < nd; ++i) la[i] = bs->lambda[i] + alphaD * bs->dualStep[i];
  double min = 0.0, max = 0.0, avg = 0.0;
  complementarityStats(zc, xa, la, 1, &min, &max, &avg);
  return avg;
}

// Scales not (yet) measured count as 1, so the quality stays finite.
double positiveScale(double s) { return s > 0.0 ? s : 1.0; }

}  // namespace

void sigmaTrialStep(ZV_context *zc, double sigma, double *alpha, double *alphaP, double *alphaD) {
  BarrierState *bs = zc->barrierState;
  const double *aff = bs->directPrimal[2], *corr = bs->directPrimal[3];
  const double *daff = bs->directRow[0], *dcorr = bs->directRow[1];
  for (int32_t j = 0; j < bs->numPrimal; ++j) bs->stepDir[j] = aff[j] + sigma * corr[j];
  for (int32_t i = 0; i < bs->numDual; ++i) bs->dualStep[i] = daff[i] + sigma * dcorr[i];
  zeroFixedHonoured(zc, bs->stepDir);
  barrierStepLength(zc, bs->fracToBoundary, bs->x, bs->stepDir, bs->lambda, bs->dualStep, alpha, alphaP, alphaD,
                    bs->slackStepFrac, nullptr);
}

SigmaQualityModel sigmaQualityModel(ZV_context *zc, bool retry) {
  BarrierState *bs = zc->barrierState;
  SigmaQualityModel q;
  q.retry = retry;
  q.merit = zc->resolvedBarMurule == ZV_BAR_MURULE_QUALITYFC && !retry;
  if (q.merit) {
    const CurvatureParts c = curvatureParts(zc, bs->directPrimal[2], bs->directPrimal[3]);
    q.hAffAff = c.aa;
    q.hAffCorr = c.ac;
    q.hCorrCorr = c.cc;
    q.gAff = dotN(bs->objGrad, bs->directPrimal[2], bs->numVars);
    q.gCorr = dotN(bs->objGrad, bs->directPrimal[3], bs->numVars);
  }
  return q;
}

double sigmaTrialQuality(ZV_context *zc, const SigmaQualityModel &q, double sigma) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  double a = 1.0, aP = 1.0, aD = 1.0;
  sigmaTrialStep(zc, sigma, &a, &aP, &aD);
  if (q.retry) return sigmaQualityRetry(aP, aD);
  if (q.merit) {
    const double hq = q.hAffAff + 2.0 * sigma * q.hAffCorr + sigma * sigma * q.hCorrCorr;
    return sigmaQualityMerit(q.gAff + sigma * q.gCorr, hq, aP, bs->l1Infeasibility, bs->penaltyFloor, &m.predObj,
                             &m.normalPredRed);
  }
  return sigmaQualityErrors(bs->feasErr, positiveScale(m.feasScale), m.statErr, positiveScale(m.optScale), aP, aD,
                            trialAverage(zc, aP, aD));
}

int barrierSigmaSearch(ZV_context *zc, double muAvg, bool retry, double *lo, double *hi, double *sigmaOut) {
  BarrierState *bs = zc->barrierState;
  directTableSigmaSearch(zc);
  const int32_t budget = bs->mpcFlag == 1 ? kSigmaTrialsQuality : kSigmaTrialsMax;
  const SigmaQualityModel model = sigmaQualityModel(zc, retry);
  const SigmaInterval range = sigmaSearchInterval(zc, muAvg, retry, lo, *hi);
  const SigmaSearchResult best =
      goldenSigmaSearch(range, retry, budget, [&](double sigma) { return sigmaTrialQuality(zc, model, sigma); });
  bs->muTarget = sigmaMuTarget(zc, muAvg, best.sigma);
  // The best trial once more: its step, step lengths, per-slack lengths and
  // merit model parts are the ones left behind.
  sigmaTrialQuality(zc, model, best.sigma);
  double a = 1.0, aP = 1.0, aD = 1.0;
  sigmaTrialStep(zc, best.sigma, &a, &aP, &aD);
  bs->stepFracP = aP;
  bs->stepFracD = aD;
  bs->stepFrac = std::min(aP, aD);
  bs->fracToBoundary = fractionToBoundary(zc, bs->muTarget);
  if (sigmaOut) *sigmaOut = best.sigma;
  return 0;
}
