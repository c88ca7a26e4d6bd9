/*
 * Adds the wall time of kernel calls to per-slot totals, but only with debug set to 1, a timer
 * block present and the caller outside an OpenMP parallel region. The constructor counts the call
 * and stores the start time, and finish adds the elapsed time. A null zc_ marks a measurement that
 * is not running.
 */
#include "linalg/kernel_timing.h"

#include <omp.h>
#include <sys/time.h>

// HOOK: local start/accumulate of a wall slot, to be replaced by the
// timerStart/timerAccumulate operations of linalg/timers.h once they exist.
namespace {

void wallSlotStart(TimerBlock *block, int slot) {
  timeval now;
  gettimeofday(&now, nullptr);
  block->wallStart[slot].sec = now.tv_sec;
  block->wallStart[slot].usec = static_cast<int32_t>(now.tv_usec);
}

void wallSlotAccumulate(TimerBlock *block, int slot) {
  timeval now;
  gettimeofday(&now, nullptr);
  const TimeValue &start = block->wallStart[slot];
  // Borrows a second when the microseconds have wrapped: from 10 s 900000 us to 12 s 100000 us, ds
  // is 1 and du is 200000, so 1.2 is added.
  const int64_t borrow = now.tv_usec < start.usec ? 1 : 0;
  const float ds = static_cast<float>(now.tv_sec - start.sec - borrow);
  const float du = static_cast<float>(now.tv_usec - start.usec + 1000000 * borrow);
  block->wallTotal[slot] += static_cast<float>(double(ds) + double(du) * 1e-6);
}

}  // namespace

KernelTiming::KernelTiming(ZV_context *zc, int slot, int32_t ZV_context::*counter)
    : slot_(slot) {
  if (zc == nullptr || zc->options.debug != 1 || zc->timers == nullptr || omp_in_parallel()) {
    return;
  }
  zc_ = zc;
  ++(zc->*counter);
  wallSlotStart(zc->timers, slot_);
}

void KernelTiming::finish() {
  if (zc_ == nullptr) return;
  wallSlotAccumulate(zc_->timers, slot_);
  // Makes a second finish a no-op, so an interval is not added twice.
  zc_ = nullptr;
}
