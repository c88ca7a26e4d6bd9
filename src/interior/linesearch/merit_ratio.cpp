// Ratio of actual to predicted merit reduction (with the flexible rule's
// ratios at both penalty ends and its tolerance of steps that only the lower
// penalty accepts), and the lower-penalty update after an accepted step.
#include <algorithm>
#include <cmath>

#include "interior/state/barrier_state.h"
#include "interior/linesearch/merit.h"

namespace {

constexpr int32_t kTinyRatioLimit = 4;
constexpr int32_t kFlexStallLimit = 2;
constexpr double kInfGrowthFactor = 1000.0;
constexpr double kInfGrowthFloor = 1e-6;
constexpr double kFlexFeasErr = 1e-3;
// The base of the lower-penalty step: close to e but not e.
constexpr double kFlexBase = 2.7182812;
constexpr double kFlexShare = 0.2;
constexpr double kFlexMinRise = 1e-4;

// ared / pred; 1 for a negligible reduction of both (counted in *tiny).
double ratioOf(const BarrierState *bs, double q, bool *tiny) {
  // A zero result stands for a prediction that is not positive, so no quotient with a meaningless
  // sign is formed. The tiny case yields 1 only while tinyRatioCount is 0 to 4; after that even
  // negligible reductions go through the quotient.
  const BarrierMeasures &m = bs->measures;
  *tiny = std::fabs(q) < kMeritTiny && std::fabs(m.predRed) < kMeritTiny && m.tinyRatioCount <= kTinyRatioLimit;
  if (*tiny) return 1.0;
  return m.predRed > 0 ? (q + kMeritEps) / m.predRed : 0.0;
}

}  // namespace

void meritReductionRatio(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  // The ratio is set to 1 without looking at any reduction, and flexPenaltyPrev keeps its value on
  // this path.
  if (bs->watchdogRestored && bs->stepScale <= 0) {
    m.redRatio = 1.0;
    return;
  }
  bool tiny = false;
  const double r = ratioOf(bs, m.aredMerit, &tiny);
  if (tiny) ++m.tinyRatioCount;
  if (zc->resolvedBarPenaltyrule != ZV_BAR_PENRULE_FLEX) {
    m.redRatio = r;
  } else {
    bool unused = false;
    m.redRatioNu = ratioOf(bs, m.aredNu, &unused);
    m.redRatioHigh = ratioOf(bs, m.aredHigh, &unused);
    const double rL = ratioOf(bs, m.aredLow, &unused);
    const bool accepted = r >= kAcceptRatio || m.smallStepAccepted;
    m.redRatioLow = rL;
    m.redRatio = r;
    // The step passes only because of the lower penalty, and it raised the infeasibility. Rejected
    // steps leave the count and the growth sum alone; any other accepted step clears both.
    if (accepted && m.redRatioNu < kAcceptRatio && rL >= kAcceptRatio && m.aredInf < 0) {
      ++bs->flexStallCount;
      const double g = m.flexInfGrowth - m.aredInf;
      if (bs->flexStallCount > kFlexStallLimit && g > kInfGrowthFactor * std::max(kInfGrowthFloor, bs->conResidNorm) &&
          bs->feasErr > kFlexFeasErr) {
        // Break-even penalty, where aredObj + t * aredInf equals the acceptance limit. With limit
        // 0.1, aredObj 2.1 and aredInf -0.5, t is 4, and a larger penalty would reject such a
        // step.
        const double t = (kAcceptRatio * m.predRed - m.aredObj) / m.aredInf;
        bs->flexPenaltyLow = std::min(bs->meritPenalty, std::max(bs->flexPenaltyLow, t));
        m.aredLow = m.aredObj + bs->flexPenaltyLow * m.aredInf;
        m.redRatioLow = (m.aredLow + kMeritEps) / m.predRed;
        m.aredMerit = kAcceptRatio * m.predRed;
        m.redRatio = kAcceptRatio;
        bs->flexStallCount = 0;
        m.flexInfGrowth = 0.0;
      } else {
        m.flexInfGrowth = g;
      }
    } else if (accepted) {
      bs->flexStallCount = 0;
      m.flexInfGrowth = 0.0;
    }
  }
  bs->flexPenaltyPrev = -1.0;
}

void flexPenaltyUpdate(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierMeasures &m = bs->measures;
  const double thr = kAcceptRatio * m.predRed;
  const double nu = bs->meritPenalty;
  m.aredMerit = std::max(m.aredHigh, thr);
  m.redRatio = std::max(m.redRatioHigh, kAcceptRatio);
  // The lower penalty rises only if the step passes at nu and fails at the lower penalty, so the
  // break-even value lies between the two.
  if (m.redRatioNu < kAcceptRatio || m.redRatioLow >= kAcceptRatio) return;
  const double target = m.aredInf == 0 ? nu : std::min(nu, (thr - m.aredObj) / m.aredInf);
  bs->flexPenaltyPrev = target;
  const double b = std::max(kMeritEps, bs->flexPenaltyLow);
  // Moves a fifth of the way from b to target on a logarithmic scale: b = 1 and target = 32 give
  // about 2. The floor on b keeps the logarithm finite when the lower penalty is 0.
  double v = std::pow(kFlexBase, std::log(b) + kFlexShare * std::log(target / b));
  v = std::max(v, bs->flexPenaltyLow + kFlexMinRise);
  bs->flexPenaltyLow = std::min(nu, v);
}
