// Wall-clock and CPU timers over the slots of a TimerBlock, the timing of
// kernels while debug timing is on, and the process memory queries.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/timer_block.h"

// Wall-clock slots with a fixed meaning that the kernels use.
enum TimerSlot : int {
  TIMER_SLOT_BLAS = 8,
  TIMER_SLOT_LAPACK = 9,
  TIMER_SLOT_MIP_SOLVE = 23,  // the whole mixed-integer solve
  TIMER_SLOT_AV_PRODUCT = 34,
  TIMER_SLOT_ATV_PRODUCT = 35,
  TIMER_SLOT_HV_PRODUCT = 36,
  TIMER_SLOT_ATA_PRODUCT = 40,
  TIMER_SLOT_ATA_PATTERN = 41,
};

// Seconds from `start` to `now`, as the timers compute them: whole seconds
// and microseconds are differenced separately (with a borrow), each rounded to
// single precision, summed in double precision and rounded to single.
float elapsedBetween(TimeValue start, TimeValue now);

// The time of day and the user plus system CPU time of the process.
TimeValue wallClockNow();
TimeValue processCpuNow();

void timerStart(TimerBlock *tb, int slot);
float timerElapsed(const TimerBlock *tb, int slot);
// Adds the time since the slot's start to its total (without restarting it)
// and returns the new total.
float timerAccumulate(TimerBlock *tb, int slot);

void cpuTimerStart(TimerBlock *tb, int slot);
float cpuTimerElapsed(const TimerBlock *tb, int slot);
float cpuTimerAccumulate(TimerBlock *tb, int slot);

// Times one kernel call into a wall slot and raises its call counter, only
// while the context's debug option is 1 (a null context times nothing). The
// start is kept in the object and the time is added to the slot's total
// atomically, as is the count, so kernels called from several threads on one
// context neither overwrite each other's start times nor lose counts.
class KernelTiming {
 public:
  KernelTiming(ZV_context *zc, int slot, int32_t ZV_context::*counter);
  KernelTiming(ZV_context *zc, int slot, int32_t *counter);
  ~KernelTiming() { finish(); }
  KernelTiming(const KernelTiming &) = delete;
  KernelTiming &operator=(const KernelTiming &) = delete;
  // Adds the elapsed time now; later calls and the destructor add nothing.
  void finish();
  // Drops the measurement without adding its time (the count stays).
  void cancel() { timers_ = nullptr; }

 private:
  void begin(ZV_context *zc, int slot, int32_t *counter);

  TimerBlock *timers_ = nullptr;
  int slot_ = 0;
  TimeValue start_{};
};

// Peak resident size of the process: in units of 1000 bytes, in bytes and in
// millions of bytes.
uint64_t peakMemoryKb();
uint64_t peakMemoryBytes();
uint64_t peakMemoryMb();
// Current resident size of the process (0 when it cannot be read).
uint64_t residentMemoryBytes();
uint64_t residentMemoryMb();
