// The bound-keeping fraction tau of the EQP direction: the largest share of
// d that keeps c + b + tau d inside the bounds of the variables outside the
// working set (tau 0 when a bound is already reached in the direction; such
// bounds are marked in eqpBoundHit).
#include <algorithm>

#include "activeset/eqp/eqp_step.h"
#include "output/message.h"
#include "zorvan_params.h"

namespace {

constexpr double kImmediateHit = 2.220446049250313e-14;

}  // namespace

double eqpBoundFraction(ZV_context *zc, const double *b, const double *d, const double *c, int enable) {
  ActiveSetState &as = *zc->activeSetState;
  if (enable == 0) return 1.0;
  const double *lo = zc->pre_xLoBnds, *up = zc->pre_xUpBnds;
  double tau = 1.0;
  for (int32_t i = 0; i < zc->pre_n; ++i) {
    if (as.wsVar[i] != 0) continue;
    as.eqpBoundHit[i] = 0;
    const double p = c[i] + b[i];
    if (d[i] < 0.0 && p + d[i] - lo[i] < -as.activeTol) {
      const double t = std::max(0.0, (lo[i] - c[i] - b[i]) / d[i]);
      tau = std::min(tau, t);
      if (t < kImmediateHit) as.eqpBoundHit[i] = -1;
    } else if (d[i] > 0.0 && up[i] - p - d[i] < -as.activeTol) {
      const double t = std::max(0.0, (up[i] - c[i] - b[i]) / d[i]);
      tau = std::min(tau, t);
      if (t < kImmediateHit) as.eqpBoundHit[i] = 1;
    }
  }
  if (!(tau >= 0.0)) {
    if (zc->options.debug == ZV_DEBUG_PROBLEM) logMessage(zc, "ERROR: Bad value for tauEQP\n");
    tau = 0.0;
  }
  return tau;
}
