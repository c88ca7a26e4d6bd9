// Barrier-parameter pieces of the predictor-corrector step: complementarity
// statistics, the floor tied to the progress of the KKT error, the adaptive
// formula and the Mehrotra target. None fails.
#include "interior/barrier_parameter/mu_rules.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/multipliers/barrier_multiplier_repair.h"
#include "interior/cones/cone_block.h"
#include "interior/cones/cone_steplength.h"
#include "zorvan.h"

namespace {

constexpr double kTinyAverage = 1e-15;

}  // namespace

// Limits how far one update may move from r. For r = 1e-10 the range is 1e-20 to 1e-2, before
// kMuTiny and kMuCeiling narrow it. The square takes over the lower bound below r = 1e-8, and the
// square root the upper one below r = 1e-16.
double muReferenceClamp(double candidate, double r) {
  const double lower = std::max(std::min(1e-8 * r, r * r), kMuTiny);
  const double upper = std::min(std::max(std::sqrt(r), 1e8 * r), kMuCeiling);
  return std::min(std::max(candidate, lower), upper);
}

// Returns the sum of the products over slacks and cones, each cone counting as one product.
// Negative slacks, multipliers and products count as 0. With flag 0 a product is also capped by
// its slack, or by the cone's first entry, so a large multiplier cannot inflate it. Without slacks
// or cones all results are 0, not the DBL_MAX that lo starts from.
double complementarityStats(const ZV_context *zc, const double *x, const double *lambda, int flag, double *min,
                            double *max, double *avg) {
  const BarrierState *bs = zc->barrierState;
  double sum = 0.0, lo = DBL_MAX, hi = 0.0;
  int32_t count = 0;
  auto take = [&](double p) {
    p = std::max(p, 0.0);
    sum += p;
    lo = std::min(lo, p);
    hi = std::max(hi, p);
    ++count;
  };
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const double s = std::max(x[slackPosition(zc, i)], 0.0);
    const double p = s * std::max(lambda[slackMultiplierIndex(zc, i)], 0.0);
    take(flag ? p : std::min(p, s));
  }
  const int32_t xs = bs->numVars + bs->numIneqRows, ls = bs->numEqRows + bs->numIneqRows;
  for (int32_t k = 0; k < bs->cones.numCones; ++k) {
    const ConeBlock b = coneBlock(bs->cones, k);
    const double *xc = x + xs + b.start, *zc2 = lambda + ls + b.start;
    double p = 0.0;
    // The inner product is taken when both leading entries are positive; otherwise the cone
    // contributes 0.
    if (xc[0] > 0.0 && zc2[0] > 0.0)
      for (int32_t e = 0; e < b.size; ++e) p += xc[e] * zc2[e];
    take(flag ? p : std::min(p, std::max(xc[0], 0.0)));
  }
  *min = count > 0 ? lo : 0.0;
  *max = hi;
  *avg = count > 0 ? sum / count : 0.0;
  return sum;
}

double complementarityMeasure(const ZV_context *zc, const double *x, const double *lambda, double *min,
                              double *avg, int32_t *count) {
  double max = 0.0;
  const double sum = complementarityStats(zc, x, lambda, 1, min, &max, avg);
  *count = zc->barrierState->numSlacks + zc->barrierState->cones.numCones;
  return sum;
}

// Raises value to a floor that shrinks with the KKT error, so mu does not run far ahead of the
// progress made. The excluded cases use the bare kMuTiny. The order of the last steps is binding:
// muMin is applied after bar_maxmu and wins if the two conflict.
double muProgressFloor(const ZV_context *zc, double value) {
  const BarrierState *bs = zc->barrierState;
  const int32_t h = zc->resolvedHessopt;
  const bool quasiNewton = h == ZV_HESSOPT_BFGS || h == ZV_HESSOPT_SR1 || h == ZV_HESSOPT_LBFGS;
  double f = kMuTiny;
  if (!(zc->resolvedBarMurule == ZV_BAR_MURULE_MONOTONE || (bs->globStall && bs->switchMode == 0) ||
        bs->muResetCount > 1 || (bs->hasComplementarity && quasiNewton))) {
    const BarrierMeasures &m = bs->measures;
    const double d = m.statErrBarrier, v = bs->maxAbsConResid, e = std::max(d, v);
    const bool tight = bs->refineCount > 0 || (bs->nearlyOptimal && m.tinyObjChangeCount > 2);
    // With e = 1e-3 the normal factor gives 1e-9 and the tight one 1e-13; 1e-8 is the most this
    // term can reach.
    const double f0 = std::min(1e-8, (tight ? 1e-10 : 1e-6) * e);
    // A scale of 0 or less leaves the error unscaled, which avoids a division by zero.
    const double rd = m.statScaleBarrier > 0.0 ? d / m.statScaleBarrier : d;
    const double rv = m.feasScale > 0.0 ? v / m.feasScale : v;
    f = std::max(std::min(f0, 0.01 * std::max(rd, rv)), kMuTiny);
  }
  value = std::max(value, f);
  value = std::min(value, zc->options.bar_maxmu);
  return std::max(value, bs->muMin);
}

double muClampToReference(const ZV_context *zc, double candidate, double r) {
  return muProgressFloor(zc, muReferenceClamp(candidate, r));
}

// Same formula as muAdaptiveCandidate, but it measures the complementarity at x and lambda itself
// and applies the progress floor and caps as well.
void muAdaptiveRule(ZV_context *zc, const double *x, const double *lambda, double *mu, double muRef) {
  double min = 0.0, avg = 0.0;
  int32_t count = 0;
  complementarityMeasure(zc, x, lambda, &min, &avg, &count);
  const double xi = std::fabs(avg) < kTinyAverage ? 1.0 : min / avg;
  const double t = std::fabs(xi) < kTinyAverage ? 2.0 : std::min(0.05 * (1.0 - xi) / xi, 2.0);
  *mu = muClampToReference(zc, 0.1 * t * t * t * avg, muRef);
}

// Tries the full step (dx, dlambda), measures the complementarity left at its end and sets the
// target from the cube of the reduction. work must hold numPrimal + numDual entries: the trial
// point, then the trial multipliers.
void muMehrotraRule(ZV_context *zc, double sumCurrent, const double *x, const double *lambda, const double *dx,
                    const double *dlambda, double *muTarget, double muPrev, double *work, double *alphaP,
                    double *alphaD) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  double alpha = 1.0;
  barrierStepLength(zc, 1.0, x, dx, lambda, dlambda, &alpha, alphaP, alphaD, nullptr, nullptr);
  double *xa = work, *la = work + np;
  for (int32_t j = 0; j < np; ++j) xa[j] = x[j] + *alphaP * dx[j];
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t p = slackPosition(zc, i);
    // Slack steps are relative to the slack, so this replaces the plain sum stored by the loop
    // above: a slack of 2 with dx = -0.5 and a step of 1 becomes 1.
    xa[p] = std::max(x[p] * (1.0 + *alphaP * dx[p]), 0.0);
  }
  if (bs->cones.numCones > 0) SOConeSetInfeasibleToZero(zc, xa + bs->numVars + bs->numIneqRows);
  // Negative inequality multipliers are cut to 0; a cone multiplier's
  // off-axis entries may be negative, only an infeasible block becomes 0.
  for (int32_t i = 0; i < nd; ++i) la[i] = lambda[i] + *alphaD * dlambda[i];
  replaceNegByZero(zc, la);
  const int32_t count = bs->numSlacks + bs->cones.numCones;
  double candidate = 0.0;
  // A current sum of 0 would make the ratio undefined; the candidate then stays 0 and the clamp
  // lifts it to its lower bound.
  if (sumCurrent > 0.0 && count > 0) {
    double min = 0.0, avg = 0.0;
    int32_t n = 0;
    const double sAff = complementarityMeasure(zc, xa, la, &min, &avg, &n);
    const double ratio = sAff / sumCurrent;
    // With sumCurrent = 1, sAff = 0.2 and 10 products the candidate is 0.008 * 0.1 = 8e-4.
    candidate = ratio * ratio * ratio * sumCurrent / count;
  }
  *muTarget = muClampToReference(zc, candidate, muPrev);
}

// Adjusts muTarget by the step fractions: a run of short steps raises it, nearly full steps lower
// it. The ten-entry average is tested before the three-entry one, since it earns the stronger cut
// of 0.01 instead of 0.1.
void muTargetFromStepHistory(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const double *h = bs->stepFracHistory;
  const double a3 = (h[0] + h[1] + h[2]) / 3.0;
  double a10 = 0.0;
  for (int i = 0; i < 10; ++i) a10 += h[i] / 10.0;
  if (bs->shortStepRun > 2) {
    // An average of 0.02 gives the divisor 0.2 and a target five times larger. From 0.1 upwards
    // the divisor is 1, and its lower limit of 0.001 bounds the growth at a factor of 1000.
    bs->muTarget = std::min(bs->muTarget / std::min(std::max(10.0 * a3, 0.001), 1.0), zc->options.bar_maxmu);
  } else if (a10 > 0.99) {
    bs->muTarget = std::max(0.01 * bs->muTarget, kMuTiny);
  } else if (a3 > 0.99) {
    bs->muTarget = std::max(0.1 * bs->muTarget, kMuTiny);
  }
}
