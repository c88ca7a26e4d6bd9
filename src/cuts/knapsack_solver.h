// The record of one core solve of the exact knapsack solver, shared by its
// parts: the partial sorting around the break item (knapsack_intervals), the
// state set of the dynamic programming (knapsack_states) and the search with
// its backtracking (knapsack_core).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/knapsack_core.h"
#include "cuts/knapsack_exact.h"

constexpr int32_t kKnapsackRingSize = 64;      // items whose decisions a state records
constexpr double kKnapsackBoundSlack = 1e-10;  // a bound must beat the incumbent by this much

// Items [first, last] of a part of the array.
struct KnapsackInterval {
  int32_t first;
  int32_t last;
};

// The break solution changed by the items taken in: added items after the
// break item, removed items before it. Bit k of decisions tells whether ring
// entry k was applied.
struct KnapsackState {
  double profit;
  double weight;
  uint64_t decisions;
};

struct KnapsackSolver {
  ZV_context *zc;
  KnapsackSeam *seam;
  KnapsackItem *items;
  int32_t first, last;  // the items of this solve
  double capacity;

  // Break item b and the sums of the items before it (the break solution).
  int32_t b;
  double psumb, wsumb;

  double z;           // best profit so far (the incumbent), from the caller's lower bound
  double upperBound;  // the search stops when z reaches it

  // Next unexamined items at the two ends of the core; the core grows from
  // b outwards, s to the left, t to the right. Each end moves through a
  // sorted block: s down to fsort, t up to lsort; an exhausted end has no
  // more items.
  int32_t s, t;
  int32_t fsort, lsort;
  bool leftDone, rightDone;

  // The state set: ascending weight and profit, at states[setLo..setHi];
  // after each reduction it ends at the top of the array.
  KnapsackState *states;
  int64_t stateCapacity;
  int64_t setLo, setHi;

  // Ring of the last items taken into the dynamic programming (-1: empty).
  int32_t ring[kKnapsackRingSize];
  int32_t ringPos;

  // The incumbent as a state: its weight, decisions, the ring they refer to
  // and the core ends at the time.
  double zWeight;
  uint64_t bestDecisions;
  int32_t bestRing[kKnapsackRingSize];
  int32_t bestS, bestT;

  // Interval stack: intervals before the sorted items from the bottom (next
  // to pop at leftCount - 1), intervals after them from the top.
  KnapsackInterval *stack;
  int32_t stackSize;
  int32_t leftCount, rightCount;
};

enum class KnapsackSide { Left, Right };

// The consistency exit: solve state 5 and ZvFatalError{-600}, nothing printed.
[[noreturn]] void knapsackInconsistency(ZV_context *zc);

// True when the seam asks to trip this check.
inline bool knapsackForced(const KnapsackSolver &a, KnapsackFault fault) { return a.seam->forcedFault == fault; }

// Whether taking item i in at its side can still give a profit above z, by
// the bound with the break item's efficiency.
bool knapsackHasChance(const KnapsackSolver &a, int32_t i, KnapsackSide side);

// knapsack_intervals.cpp
// Partitions the items until the break item lies in a sorted block; sets b,
// psumb, wsumb, fsort and lsort and pushes the other parts.
void knapsackFindBreak(KnapsackSolver &a);
// Makes s (t) an unexamined item of a sorted block, popping and sorting the
// next interval of its side when it has left the block, or marks the side done.
void knapsackAdvanceLeft(KnapsackSolver &a);
void knapsackAdvanceRight(KnapsackSolver &a);
// Moves item from (outside the core, on that side) to position at (next to
// the core), shifting the items between and keeping the blocks and intervals.
void knapsackMoveLeft(KnapsackSolver &a, int32_t from, int32_t at);
void knapsackMoveRight(KnapsackSolver &a, int32_t from, int32_t at);
// Calls visit(i) for every unexamined item of a side (sorted block first,
// then the intervals, nearest first) until it returns false.
template <typename Visit>
void knapsackForEachOutside(const KnapsackSolver &a, KnapsackSide side, Visit visit);

// knapsack_states.cpp
// Index of the heaviest state whose weight plus extra does not exceed the
// capacity, or setLo - 1.
int64_t knapsackHeaviestFitting(const KnapsackSolver &a, double extra);
// Takes item i into the dynamic programming (added after b, removed before).
void knapsackMultiply(KnapsackSolver &a, int32_t i, KnapsackSide side);
// The same without a reduction after it, the set moved back to the top.
void knapsackMultiplyKeepAll(KnapsackSolver &a, int32_t i, KnapsackSide side);
// Records an improved incumbent and drops the states that cannot beat it.
void knapsackReduce(KnapsackSolver &a);
inline int64_t knapsackSetSize(const KnapsackSolver &a) { return a.setHi - a.setLo + 1; }

template <typename Visit>
void knapsackForEachOutside(const KnapsackSolver &a, KnapsackSide side, Visit visit) {
  if (side == KnapsackSide::Right) {
    if (a.rightDone) return;
    for (int32_t i = a.t; i <= a.lsort; ++i)
      if (!visit(i)) return;
    for (int32_t k = a.stackSize - a.rightCount; k < a.stackSize; ++k)
      for (int32_t i = a.stack[k].first; i <= a.stack[k].last; ++i)
        if (!visit(i)) return;
  } else {
    if (a.leftDone) return;
    for (int32_t i = a.s; i >= a.fsort; --i)
      if (!visit(i)) return;
    for (int32_t k = a.leftCount - 1; k >= 0; --k)
      for (int32_t i = a.stack[k].last; i >= a.stack[k].first; --i)
        if (!visit(i)) return;
  }
}
