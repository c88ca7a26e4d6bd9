// Centering search: the sigma interval, the trial qualities and the
// golden-section bookkeeping with its stop test; the result is the best
// sigma found, its quality and the number of trials made.
#include "interior/direct/sigma_search.h"

#include <algorithm>
#include <cfloat>

#include "interior/barrier_parameter/barrier_mu_update.h"
#include "interior/state/barrier_state.h"

namespace {

constexpr double kSigmaLoMin = 1e-8;
constexpr double kSigmaLoMax = 0.1;
constexpr double kSigmaHiMax = 1000.0;
constexpr double kGoldenLow = 0.382;
constexpr double kGoldenHigh = 0.618;
constexpr double kNearOne = 0.99;
constexpr double kNarrowShare = 0.01;

}  // namespace

SigmaInterval sigmaSearchInterval(ZV_context *zc, double muAvg, bool retry, double *loIn, double hiIn) {
  const BarrierState *bs = zc->barrierState;
  const double floor = std::max(muSafeguards(zc, *loIn), bs->muMin);
  const double maxMu = zc->options.bar_maxmu;
  double lo, hi;
  if (muAvg > 0) {
    lo = std::min(std::max(floor / muAvg, kSigmaLoMin), kSigmaLoMax);
    hi = maxMu / muAvg;
    if (retry) hi = std::min({hi, hiIn / muAvg, 1.0});
  } else {
    // Nothing to scale: the widest interval the clamps allow.
    lo = kSigmaLoMax;
    hi = retry ? 1.0 : kSigmaHiMax;
  }
  // Keeps lo at most a tenth of hi, so the interval cannot be empty. With muAvg = 1e4, bar_maxmu =
  // 100 and a floor of 50, hi is 0.01 and lo falls from 0.005 to 0.001. Capping hi at 1000
  // afterwards cannot break this, as lo is at most 0.1 already.
  lo = std::min(lo, kSigmaLoMax * hi);
  *loIn = muAvg * lo;
  hi = std::min(hi, kSigmaHiMax);
  return {lo, hi};
}

double sigmaQualityRetry(double alphaP, double alphaD) { return 1.0 - std::min(alphaP, alphaD); }

double sigmaQualityErrors(double feasErr, double feasScale, double statErr0, double optScale, double alphaP,
                          double alphaD, double avgTrial) {
  // A step of length alpha leaves the share 1 - alpha of a linear residual: alphaP = 0.75 leaves a
  // quarter, which counts as 1/16 once squared.
  const double f = feasErr * (1.0 - alphaP) / feasScale;
  const double o = statErr0 * (1.0 - alphaD) / optScale;
  const double c = avgTrial / optScale;
  return f * f + o * o + c * c;
}

double sigmaQualityMerit(double gradDx, double dxHdx, double alphaP, double infeasL1, double penaltyFloor,
                         double *predObj, double *normalPredRed) {
  // Predicted decrease of the objective model; curvature counts only when positive, so a negative
  // dxHdx cannot make a step look better. With gradDx = -4, dxHdx = 2 and alphaP = 1 it is 4 - 1 =
  // 3.
  const double q0 = dxHdx > 0 ? -(gradDx * alphaP) - 0.5 * alphaP * alphaP * dxHdx : -(gradDx * alphaP);
  *predObj = q0;
  *normalPredRed = infeasL1 * alphaP;
  return -q0 - penaltyFloor * *normalPredRed;
}

// The last call of quality need not be at the sigma returned, so a caller whose quality function
// leaves a step behind must rebuild the step for the result.
SigmaSearchResult goldenSigmaSearch(SigmaInterval range, bool retry, int32_t budget,
                                    const std::function<double(double)> &quality) {
  double lo = range.lo, hi = range.hi;
  double qa = -DBL_MAX, qb = DBL_MAX;
  double a = 0.0, b = 0.0;
  int32_t trials = 0;
  bool firstGolden = false;
  auto best = [&]() -> SigmaSearchResult {
    if (qa > qb || (retry && firstGolden)) return {b, qb, trials};
    return {a, qa, trials};
  };
  auto stop = [&]() {
    if (trials < 3) return false;
    // This cap ends the loop when the best quality stays positive at or beyond the budget, because
    // neither test below stops then.
    if (trials >= kSigmaTrialsMax) return true;
    const double q = best().quality;
    if (hi - lo <= kNarrowShare * hi) return q <= 0 || trials < budget;
    return trials >= budget && q <= 0;
  };
  // An interval reaching past 1 is first cut to one side: trials at 1 and 0.99 show on which side
  // the quality falls, and only [lo, 0.99] or [1, hi] is searched on.
  if (!retry && !(hi <= 1.0)) {
    b = 1.0;
    qb = quality(b);
    a = kNearOne;
    qa = quality(a);
    trials = 2;
    if (qa < qb) {
      lo = std::min(lo, kNearOne);
      hi = kNearOne;
    } else {
      hi = std::max(hi, lo);
      lo = 1.0;
    }
  } else {
    lo = std::min(lo, hi);
  }
  const double w = std::max(0.0, hi - lo);
  a = lo + kGoldenLow * w;
  b = lo + kGoldenHigh * w;
  qb = quality(b);
  ++trials;
  firstGolden = true;
  if (stop()) return best();
  qa = quality(a);
  ++trials;
  firstGolden = false;
  while (!stop()) {
    // The fractions let one interior point serve again, so a round costs one trial. From [0, 1]
    // with points 0.382 and 0.618, dropping the left part gives [0.382, 1], where 0.618 lies 0.382
    // of the way in; the new b is about 0.764. The old point and its quality must be moved before
    // they are overwritten.
    if (qa > qb) {
      lo = a;
      a = b;
      qa = qb;
      b = lo + kGoldenHigh * std::max(0.0, hi - lo);
      qb = quality(b);
    } else {
      hi = b;
      b = a;
      qb = qa;
      a = lo + kGoldenLow * (hi - lo);
      qa = quality(a);
    }
    ++trials;
  }
  return best();
}

double sigmaMuTarget(const ZV_context *zc, double muAvg, double sigma) {
  const double target = std::min(muAvg * sigma, zc->options.bar_maxmu);
  // The lower bound is applied last, so muMin wins if it exceeds bar_maxmu.
  return std::max(target, zc->barrierState->muMin);
}
