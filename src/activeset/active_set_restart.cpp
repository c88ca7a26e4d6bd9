// A restart of the active-set method from the current point (penalty and
// radii back to their starting values) and the reset of the trust radii.
#include <cmath>

#include "activeset/active_set_loop_helpers.h"
#include "output/message.h"
#include "zorvan_params.h"

namespace {

void setRadii(ZV_context *zc, ActiveSetState &as) {
  const double rootN = std::sqrt(static_cast<double>(zc->pre_n));
  as.trustRadius = rootN * zc->options.delta;
  as.lpRadius = as.lpRadiusFactor * as.trustRadius / rootN;
}

}  // namespace

void activeSetRestart(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  zc->restartCount += 1;
  as.restarted = 1;
  if (zc->options.outlev > 1 && zc->options.debug == ZV_DEBUG_PROBLEM) {
    logMessage(zc, "Performing restart %d of %d...\n", zc->restartCount, zc->resolvedRestarts);
  }
  zc->itersSinceRestart = 0;
  zc->penaltyParam = as.penaltyAtStart = zc->options.initpenalty;
  setRadii(zc, as);
  as.penaltyRaiseFlag = as.penaltyRaiseCount = as.largePenaltyCount = 0;
}

void resetTrustRadii(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  setRadii(zc, as);
  as.integerRadius = as.prevIntegerRadius = std::floor(as.trustRadius);
}
