// Trial budget of the backtracking line search and the cut of its step
// scale: halving, the trust-radius limit of the first cut after a CG step,
// and safeguarded cubic interpolation of the merit from the second cut.
#include "interior/linesearch/line_search_schedule.h"

#include <algorithm>

#include "interior/state/barrier_state.h"
#include "solve/optimality.h"

namespace {

constexpr int32_t kLongCgRunTrials = 10;
constexpr int32_t kLinearOrConvexTrials = 6;
constexpr int32_t kConeTrials = 10;
constexpr int32_t kRefinementTrials = 10;
constexpr int32_t kRetryTrials = 3;
constexpr double kFirstCut = 0.5;

}  // namespace

int32_t lineSearchTrialCount(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  if (bs->directStepOk == 0) return 1;
  int32_t limit = zc->options.linesearch_maxtrials;
  if (limit < 0) return 0;
  const int32_t interval = zc->resolvedBarDirectinterval;
  if (interval >= 0 && bs->cgStepRun >= interval) limit = std::max(limit, kLongCgRunTrials);
  if (zc->pre_isLinearlyConstrained != 0 || zc->convexFlag == 1) limit = std::max(limit, kLinearOrConvexTrials);
  if (bs->cones.coneDim > 0) limit = std::max(limit, kConeTrials);
  if (bs->refineCount > 0) limit = std::max(limit, kRefinementTrials);
  if (bs->directRetryRequest > 0) limit = std::max(limit, kRetryTrials);
  return limit + 1 + (bs->watchdogRestored != 0 ? 1 : 0);
}

void cutStepScale(LineSearchCuts *ls, double stepFrac, bool afterCgStep, double trustRadius, double stepDirNorm,
                  bool interpolate) {
  ++ls->cuts;
  const double s = stepFrac * ls->scale;
  if (ls->cuts == 1) {
    ls->scale = afterCgStep && stepDirNorm > 0.0 ? std::min(kFirstCut, trustRadius / stepDirNorm) : kFirstCut;
    ls->firstCut = ls->scale;
  } else if (interpolate) {
    ls->scale = cubicInterpolationStep(ls->g0, ls->meritCur, ls->phiLast, s, ls->phiPrev, ls->sPrev) / stepFrac;
  } else {
    ls->scale /= 2.0;
  }
  ls->phiPrev = ls->phiLast;
  ls->sPrev = s;
}
