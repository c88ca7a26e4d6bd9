// Whether the separators have used up the time of the mixed-integer solve.
#include "cuts/cut_time_limit.h"

#include <algorithm>

#include "linalg/timers.h"

bool cutsTimeLimitReached(const ZV_context *ctx) {
  if (ctx->timers == nullptr) return false;
  const double limit = std::min(ctx->options.maxtime, ctx->options.mip_maxtime_real);
  return timerElapsed(ctx->timers, TIMER_SLOT_MIP_SOLVE) >= limit;
}
