// The timer slots of a mixed-integer solve that the branch and bound reads
// and writes, and the solve's elapsed times (0 without a timing block).
#pragma once

#include "context/context.h"
#include "eval/eval_protocol.h"
#include "linalg/timers.h"

namespace zorvan {

constexpr int kMipSolveWallSlot = 23;    // the whole mixed-integer solve, started by the solve entry
constexpr int kMipSolveCpuSlot = 2;      // its CPU time
constexpr int kNodeSubproblemSlot = 24;  // all node sub-problem solves
constexpr int kRootSubproblemSlot = 25;
constexpr int kRelaxedSubproblemSlot = 26;
constexpr int kFixedIntSubproblemSlot = 27;
constexpr int kHqgMasterSubproblemSlot = 28;
constexpr int kHqgFeasibilitySubproblemSlot = 29;
constexpr int kHeuristicSearchSlot = 30;
constexpr int kRoundingTimeSlot = 31;
constexpr int kStrongBranchingSlot = 32;
constexpr int kEvaluationSlot = TIMER_SLOT_ALL_CALLBACKS;

// The seconds accumulated in a wall-clock slot.
inline double timer_slot_seconds(const ZV_context *zc, int slot) {
  return zc->timers != nullptr ? static_cast<double>(zc->timers->wallTotal[slot]) : 0.0;
}

inline double mip_solve_seconds(const ZV_context *zc) {
  return zc->timers != nullptr ? timerElapsed(zc->timers, kMipSolveWallSlot) : 0.0;
}

inline double mip_solve_cpu_seconds(const ZV_context *zc) {
  return zc->timers != nullptr ? cpuTimerElapsed(zc->timers, kMipSolveCpuSlot) : 0.0;
}

}  // namespace zorvan
