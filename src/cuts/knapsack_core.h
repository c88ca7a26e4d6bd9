// The core solve of the exact knapsack solver and its work-space limits.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/knapsack_exact.h"

// Work space of one core solve.
constexpr int32_t kKnapsackIntervalStack = 200;   // intervals of partly sorted items
constexpr int64_t kKnapsackStateCapacity = 1500000;  // states of the dynamic programming

// The consistency checks a test may trip on purpose.
enum class KnapsackFault { None, NotImprovedSolution, WrongImprovesol, WrongBacktrack };

// Limits and observations of one solve; knapsackSolveExact uses the defaults.
struct KnapsackSeam {
  int32_t intervalStack = kKnapsackIntervalStack;
  int64_t stateCapacity = kKnapsackStateCapacity;
  KnapsackFault forcedFault = KnapsackFault::None;
  int32_t coreSolves = 0;      // out: core solves run, the recursive ones included
  int32_t heuristicRuns = 0;   // out: runs of the improvement heuristic
};

// knapsackSolveExact with the given limits.
int64_t knapsackSolveExactWith(ZV_context *zc, KnapsackItem items[], int32_t n, int32_t solutionWanted,
                               int32_t relaxed, double capacity, double lowerBound, double upperBound,
                               KnapsackSeam &seam);

// Thrown when the interval stack or the state array is full; the entry turns
// it into the result -1.
struct KnapsackWorkSpaceFull {};

// Solves the knapsack over items[first..last] (reordered in place, weights
// and profits > 0) and returns the best profit found above lowerBound, or
// lowerBound. With solutionWanted, a result above lowerBound comes with the
// values of items[first..last] set. upperBound must bound the optimum; 0
// lets the solver bound it itself (the Dantzig bound).
double knapsackCoreSolve(ZV_context *zc, KnapsackSeam &seam, KnapsackItem items[], int32_t first, int32_t last,
                         double capacity, bool solutionWanted, double lowerBound, double upperBound);
