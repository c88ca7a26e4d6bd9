// Debug timing of the sparse kernels: while the option debug is 1 a kernel
// counts its call and adds its wall time to its timer slot when it returns.
#pragma once

#include <sys/time.h>

#include <cstdint>

#include "context/context.h"

enum SparseTimerSlot : int32_t {
  TIMER_AV_PRODUCT = 34,
  TIMER_ATV_PRODUCT = 35,
  TIMER_HV_PRODUCT = 36,
  TIMER_ATA_PRODUCT = 40,
  TIMER_ATA_PATTERN = 41,
};

class SparseKernelTiming {
 public:
  SparseKernelTiming(ZV_context *zc, int32_t slot, int32_t *counter)
      : timers_(zc->options.debug == 1 ? zc->timers : nullptr), slot_(slot) {
    if (zc->options.debug != 1) return;
    ++*counter;
    if (timers_ != nullptr) timers_->wallStart[slot_] = now();
  }
  ~SparseKernelTiming() {
    if (timers_ == nullptr) return;
    const TimeValue start = timers_->wallStart[slot_];
    const TimeValue end = now();
    const int32_t borrow = end.usec < start.usec ? 1 : 0;
    const float seconds = static_cast<float>(end.sec - start.sec - borrow);
    const float micros = static_cast<float>(end.usec - start.usec + 1000000 * borrow);
    timers_->wallTotal[slot_] += static_cast<float>(double(seconds) + double(micros) * 1e-6);
  }
  SparseKernelTiming(const SparseKernelTiming &) = delete;
  SparseKernelTiming &operator=(const SparseKernelTiming &) = delete;

 private:
  static TimeValue now() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return TimeValue{static_cast<int64_t>(tv.tv_sec), static_cast<int32_t>(tv.tv_usec)};
  }
  TimerBlock *timers_;
  int32_t slot_;
};
