// The multistart's time limit: min(maxtime, ms_maxtime_real) on the run's
// own clock (wall slot 1 of the context that runs it). Outcomes: 0, or -401 /
// -411 by whether the run has installed a feasible point, with the run's stop
// request raised.
#include "multistart/ms_time_limit.h"

#include <algorithm>

#include "context/run_stop.h"
#include "linalg/timers.h"

double msElapsed(const ZV_context *owner) {
  return owner->timers != nullptr ? timerElapsed(owner->timers, TIMER_SLOT_MULTISTART) : 0.0;
}

bool msTimeReached(const ZV_context *owner) {
  return msElapsed(owner) >= std::min(owner->options.maxtime, owner->options.ms_maxtime_real);
}

int msCheckTimeLimit(ZV_context *owner) {
  if (!msTimeReached(owner)) return 0;
  requestRunStop(owner);
  return __atomic_load_n(&owner->msFeasibleFound, __ATOMIC_ACQUIRE) != 0 ? -401 : -411;
}
