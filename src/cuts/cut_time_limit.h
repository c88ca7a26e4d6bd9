// The time limit of the separators: the wall-clock time of the whole
// mixed-integer solve against the smaller of maxtime and mip_maxtime_real.
#pragma once

#include "context/context.h"

// True when the solve's wall-clock time (timer slot 23) has reached the
// limit; false for a context without timers.
bool cutsTimeLimitReached(const ZV_context *ctx);
