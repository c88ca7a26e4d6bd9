// Exact 0-1 knapsack: the items of largest total profit whose total weight
// does not exceed the capacity.
#pragma once

#include <cstdint>

#include "context/context.h"

// One item of the caller's array, which the solver reorders in place: find
// items by varIndex after a solve, never by position.
struct KnapsackItem {
  double profit;     // >= 0
  double weight;     // >= 0
  int32_t value;     // -1 before the solve, then 0 or 1
  int32_t varIndex;  // the caller's key; never read by the solver
};

// Returns the optimal total profit truncated toward zero, or -1 when there is
// no result (capacity <= 0; negative data, or data or bounds that are not
// numbers; a chosen weight above the capacity; a row too large for the work
// space). With solutionWanted 1 every item's value tells whether it is
// chosen; items of weight 0 are chosen but their profit does not count.
// The optimum is sought above lowerBound (below it the result is
// lowerBound, truncated, with the searched items' values unset); an
// upperBound other than 0 must bound the optimum and ends the search when
// reached (the tree separator passes -1 and 1e10). relaxed is 1 from every
// caller; 0 would only ask for a tighter bound, and is treated alike. An
// internal inconsistency ends the solve with ZvFatalError{-600} and solve
// state 5; out of memory with ZvFatalError{-503}.
int64_t knapsackSolveExact(ZV_context *zc, KnapsackItem items[], int32_t n, int32_t solutionWanted,
                           int32_t relaxed, double capacity, double lowerBound, double upperBound);
