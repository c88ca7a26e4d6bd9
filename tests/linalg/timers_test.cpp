/*
 * Checks the timing helpers and the memory queries. The plain timer tests work on a block of start
 * times and running totals indexed by slot, and shift a start back instead of waiting. The
 * KernelTiming tests go through a context: the object counts a call when debug is 1 and adds its
 * time when its scope ends, so the braces around it matter. The memory test compares figures
 * before and after filling a large block.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <memory>

#include "linalg/timers.h"
#include "support/test_support.h"

namespace {

TEST(Timers, ElapsedBorrowsFromTheSeconds) {
  struct Case {
    TimeValue start, now;
    float seconds;
  };
  // First case: 11 - 10 = 1 s and 1 - 999999 = -999998 us, which together make 2 us. A clock that
  // runs backwards gives a negative time, not 0.
  const Case cases[] = {
      {{10, 999999}, {11, 1}, 2e-6f},
      {{10, 1}, {11, 999999}, 1.999998f},
      {{10, 500000}, {10, 500000}, 0.0f},
      {{0, 0}, {86400, 250000}, 86400.25f},
      {{5, 0}, {4, 0}, -1.0f},
  };
  for (const Case &c : cases) {
    EXPECT_FLOAT_EQ(elapsedBetween(c.start, c.now), c.seconds)
        << c.start.sec << "." << c.start.usec << " -> " << c.now.sec << "." << c.now.usec;
  }
}

TEST(Timers, AccumulateAddsTheTimeSinceTheOneStart) {
  TimerBlock tb{};
  timerStart(&tb, 7);
  EXPECT_GE(timerElapsed(&tb, 7), 0.0f);
  EXPECT_LT(timerElapsed(&tb, 7), 60.0f);
  // A start 100 s back: each accumulate adds those 100 s again.
  tb.wallStart[7].sec -= 100;
  const float first = timerAccumulate(&tb, 7);
  const float second = timerAccumulate(&tb, 7);
  EXPECT_GE(first, 100.0f);
  // Accumulating does not move the start, so the total goes from about 100 s to about 200 s.
  EXPECT_GE(second, 2 * first);
  EXPECT_EQ(tb.wallTotal[7], second);
  for (int slot = 0; slot < TIMER_WALL_SLOTS; ++slot) {
    if (slot != 7) {
      EXPECT_EQ(tb.wallTotal[slot], 0.0f);
    }
  }

  cpuTimerStart(&tb, 2);
  tb.cpuStart[2].sec -= 50;
  EXPECT_GE(cpuTimerElapsed(&tb, 2), 50.0f);
  EXPECT_GE(cpuTimerAccumulate(&tb, 2), 50.0f);
  EXPECT_EQ(tb.cpuTotal[0], 0.0f);
}

TEST(Timers, ProcessCpuTimeKeepsMicrosecondsBelowOneSecondCarry) {
  const TimeValue t = processCpuNow();
  EXPECT_GE(t.usec, 0);
  EXPECT_LE(t.usec, 1000000);
  const TimeValue later = processCpuNow();
  EXPECT_GE(elapsedBetween(t, later), 0.0f);
}

TEST(Timers, KernelTimingOnlyAtDebugProblem) {
  zvtest::ContextFixture zc;
  // Of the three levels only 1 counts, hence the final count of 1; trying 2 shows that a higher
  // level does not include it.
  for (int debug : {0, 2, 1}) {
    zc->options.debug = debug;
    { KernelTiming timing(zc.get(), TIMER_SLOT_HV_PRODUCT, &zc->hvProductCount); }
  }
  EXPECT_EQ(zc->hvProductCount, 1);
  EXPECT_GE(zc->timers->wallTotal[TIMER_SLOT_HV_PRODUCT], 0.0f);

  // A cancelled measurement keeps its count and adds no time.
  zc->timers->wallTotal[TIMER_SLOT_LAPACK] = 0.0f;
  {
    KernelTiming timing(zc.get(), TIMER_SLOT_LAPACK, &ZV_context::lapackCallCount);
    // Set while the measurement is running, so time added at the end of the scope would move it
    // off 5.
    zc->timers->wallTotal[TIMER_SLOT_LAPACK] = 5.0f;
    timing.cancel();
  }
  EXPECT_EQ(zc->lapackCallCount, 1);
  EXPECT_EQ(zc->timers->wallTotal[TIMER_SLOT_LAPACK], 5.0f);
  { KernelTiming timing(nullptr, TIMER_SLOT_BLAS, &ZV_context::blasCallCount); }
}

TEST(Timers, ConcurrentKernelCallsOnOneContextLoseNoCounts) {
  zvtest::ContextFixture zc;
  zc->options.debug = 1;
  const int calls = 4000;
#pragma omp parallel for num_threads(4)
  // The threads share one counter and one total; a lost update would leave the count below 4000.
  for (int k = 0; k < calls; ++k) {
    KernelTiming timing(zc.get(), TIMER_SLOT_BLAS, &ZV_context::blasCallCount);
  }
  EXPECT_EQ(zc->blasCallCount, calls);
  EXPECT_GE(zc->timers->wallTotal[TIMER_SLOT_BLAS], 0.0f);
}

TEST(MemoryQueries, ReportTheResidentSizeInBytes) {
  const uint64_t peakBefore = peakMemoryBytes();
  ASSERT_GT(peakBefore, 0u);
  // The figures are read one after another while the run time may allocate,
  // so the units agree within a small margin.
  const auto agree = [](uint64_t inUnits, uint64_t bytes, uint64_t unit) {
    const uint64_t expected = bytes / unit;
    // The values are unsigned, so the smaller is subtracted from the larger to avoid wrapping.
    const uint64_t diff = inUnits > expected ? inUnits - expected : expected - inUnits;
    return diff <= expected / 100 + 1;
  };
  EXPECT_TRUE(agree(peakMemoryKb(), peakMemoryBytes(), 1000u));
  EXPECT_TRUE(agree(peakMemoryMb(), peakMemoryBytes(), 1000000u));

  // Touch 64 MiB: both figures grow by about that many bytes.
  const size_t size = size_t{64} << 20;
  std::unique_ptr<char[]> block(new char[size]);
  // Writing to the pages makes them resident; allocation alone need not.
  std::memset(block.get(), 1, size);
  const uint64_t resident = residentMemoryBytes();
  EXPECT_GE(resident, size / 2);
  EXPECT_GE(peakMemoryBytes(), resident / 2);
  // With the slack moved across, the peak must have grown by at least 32 - 16 = 16 MiB.
  EXPECT_GE(peakMemoryBytes() + (size / 4), peakBefore + size / 2);
  EXPECT_TRUE(agree(residentMemoryMb(), residentMemoryBytes(), 1000000u));
  EXPECT_NE(block[size - 1], 0);
}

}  // namespace
