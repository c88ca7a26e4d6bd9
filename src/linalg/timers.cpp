/*
 * Measures wall and CPU time and reads the process's memory use from the operating system. The
 * slot timers need their start call first, and reading or accumulating does not move the start
 * mark. KernelTiming keeps its start time in the object instead and adds to the shared total
 * atomically, so threads can time the same slot at once.
 */
#include "linalg/timers.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Adds `value` to a total that other threads may update at the same time.
void atomicAddFloat(float *total, float value) {
  float expected;
  __atomic_load(total, &expected, __ATOMIC_RELAXED);
  float desired;
  // A failed exchange reloads expected with the current total and the sum is formed again, so no
  // thread's addition is lost. The weak form may also fail without cause, which costs one more
  // pass.
  do {
    desired = expected + value;
  } while (!__atomic_compare_exchange(total, &expected, &desired, true, __ATOMIC_RELAXED,
                                      __ATOMIC_RELAXED));
}

}  // namespace

float elapsedBetween(TimeValue start, TimeValue now) {
  // Borrows a second when the microseconds run backwards: 10 s 900000 to 12 s 100000 gives 1 s and
  // 200000, or 1.2.
  const int64_t borrow = now.usec < start.usec ? 1 : 0;
  const int64_t seconds = now.sec - start.sec - borrow;
  const int64_t micros = static_cast<int64_t>(now.usec) - start.usec + 1000000 * borrow;
  const double sum = static_cast<double>(static_cast<float>(seconds)) +
                     static_cast<double>(static_cast<float>(micros)) * 1e-6;
  return static_cast<float>(sum);
}

TimeValue wallClockNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return TimeValue{static_cast<int64_t>(tv.tv_sec), static_cast<int32_t>(tv.tv_usec)};
}

TimeValue processCpuNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // User and system time are added field by field, then carried: 700000 + 600000 microseconds
  // become 1 s and 300000.
  int64_t seconds = static_cast<int64_t>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec;
  int64_t micros = static_cast<int64_t>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec;
  if (micros > 1000000) {
    seconds += 1;
    micros -= 1000000;
  }
  return TimeValue{seconds, static_cast<int32_t>(micros)};
}

void timerStart(TimerBlock *tb, int slot) { tb->wallStart[slot] = wallClockNow(); }

float timerElapsed(const TimerBlock *tb, int slot) {
  return elapsedBetween(tb->wallStart[slot], wallClockNow());
}

float timerAccumulate(TimerBlock *tb, int slot) {
  // Accumulating again without a new start would count the first stretch twice.
  tb->wallTotal[slot] += timerElapsed(tb, slot);
  return tb->wallTotal[slot];
}

void cpuTimerStart(TimerBlock *tb, int slot) { tb->cpuStart[slot] = processCpuNow(); }

float cpuTimerElapsed(const TimerBlock *tb, int slot) {
  return elapsedBetween(tb->cpuStart[slot], processCpuNow());
}

float cpuTimerAccumulate(TimerBlock *tb, int slot) {
  tb->cpuTotal[slot] += cpuTimerElapsed(tb, slot);
  return tb->cpuTotal[slot];
}

KernelTiming::KernelTiming(ZV_context *zc, int slot, int32_t ZV_context::*counter) {
  // The member pointer is applied only after the null check, since it needs a context to point
  // into.
  if (zc != nullptr) begin(zc, slot, &(zc->*counter));
}

KernelTiming::KernelTiming(ZV_context *zc, int slot, int32_t *counter) {
  if (zc != nullptr) begin(zc, slot, counter);
}

void KernelTiming::begin(ZV_context *zc, int slot, int32_t *counter) {
  if (zc->options.debug != 1 || zc->timers == nullptr) return;
  timers_ = zc->timers;
  slot_ = slot;
  __atomic_fetch_add(counter, 1, __ATOMIC_RELAXED);
  // Read last, so the set-up above stays out of the measured time.
  start_ = wallClockNow();
}

void KernelTiming::finish() {
  if (timers_ == nullptr) return;
  atomicAddFloat(&timers_->wallTotal[slot_], elapsedBetween(start_, wallClockNow()));
  // Cleared so that a second finish adds nothing.
  timers_ = nullptr;
}

uint64_t peakMemoryBytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss < 0) return 0;
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;  // Linux reports KiB
}

// Decimal units, unlike the KiB from the kernel: 2000 KiB are 2048000 bytes and give 2048 here.
uint64_t peakMemoryKb() { return peakMemoryBytes() / 1000u; }

uint64_t peakMemoryMb() { return static_cast<uint64_t>(static_cast<double>(peakMemoryBytes()) / 1e6); }

uint64_t residentMemoryBytes() {
  // The second field of statm is the resident size in pages, hence the page size below. A result
  // of 0 means the size could not be read.
  FILE *statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long totalPages = 0, residentPages = 0;
  const int read = std::fscanf(statm, "%llu %llu", &totalPages, &residentPages);
  std::fclose(statm);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (read != 2 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(residentPages) * static_cast<uint64_t>(pageSize);
}

uint64_t residentMemoryMb() {
  return static_cast<uint64_t>(static_cast<double>(residentMemoryBytes()) / 1e6);
}
