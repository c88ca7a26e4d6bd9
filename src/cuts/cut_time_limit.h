// The time limit the cut code checks while it works through rows: the wall
// time of the whole mixed-integer solve (timer slot 23) against the smaller
// of maxtime and mip_maxtime_real.
#pragma once

#include <algorithm>

#include "context/context.h"
#include "linalg/timers.h"

constexpr int kMipSolveWallSlot = 23;  // timer slot of the whole mixed-integer solve

// True once the limit is reached; false for a context without timers.
inline bool CUTStimeLimitReached(const ZV_context *ctx) {
  if (ctx->timers == nullptr) return false;
  const double limit = std::min(ctx->options.maxtime, ctx->options.mip_maxtime_real);
  return timerElapsed(ctx->timers, kMipSolveWallSlot) >= limit;
}
