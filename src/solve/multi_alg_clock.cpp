/*
 * Compares the wall time of a multi-algorithm run with its limit and picks the code that reports
 * the limit.
 */
#include "solve/multi_alg_clock.h"

#include <algorithm>

#include "context/run_stop.h"
#include "linalg/timers.h"

double multiAlgElapsed(const ZV_context *parent) {
  // Without timers the elapsed time is 0, so a positive limit is never reached.
  return parent->timers != nullptr ? timerElapsed(parent->timers, TIMER_SLOT_MULTIALG) : 0.0;
}

double multiAlgTimeLimitOf(const ZV_context *parent) {
  return std::min(parent->options.maxtime, parent->options.ma_maxtime_real);
}

bool multiAlgTimeReached(const ZV_context *parent) { return multiAlgElapsed(parent) >= multiAlgTimeLimitOf(parent); }

int multiAlgTimeLimit(ZV_context *parent) {
  if (!multiAlgTimeReached(parent)) return 0;
  requestRunStop(parent);
  return multiAlgTimeLimitCode(parent);
}

int multiAlgTimeLimitCode(const ZV_context *parent) {
  return __atomic_load_n(&parent->multiAlgFeasibleFound, __ATOMIC_ACQUIRE) != 0 ? -401 : -411;
}
