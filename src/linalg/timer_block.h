// Per-context timing slots: CPU-time and wall-time starts and accumulated totals.
#pragma once

#include <cstdint>

struct TimeValue {
  int64_t sec;
  int32_t usec;
};

enum { TIMER_CPU_SLOTS = 6, TIMER_WALL_SLOTS = 100 };

struct TimerBlock {
  TimeValue cpuStart[TIMER_CPU_SLOTS];
  TimeValue wallStart[TIMER_WALL_SLOTS];
  float cpuTotal[TIMER_CPU_SLOTS];
  float wallTotal[TIMER_WALL_SLOTS];
};
