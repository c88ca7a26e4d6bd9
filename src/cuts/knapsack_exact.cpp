// Entry of the exact knapsack solver: sets the items that decide themselves
// (no profit, too heavy, no weight), answers the trivial cases, runs the
// core solve on the rest and checks the chosen weight. Returns the truncated
// optimal profit or -1 (no result).
#include "cuts/knapsack_exact.h"

#include <cmath>
#include <utility>

#include "cuts/knapsack_core.h"
#include "cuts/knapsack_order.h"

namespace {

constexpr int64_t kNoResult = -1;
constexpr double kCapacityCheckTolerance = 2.220446049250313e-16;  // 2^-52, relative
constexpr double kInt64Limit = 9223372036854775808.0;              // 2^63

bool overweight(double weight, double capacity) {
  return weight - capacity > kCapacityCheckTolerance * std::fmax(std::fabs(weight), std::fabs(capacity));
}

// 0 or 1 for an item that needs no search, -1 otherwise.
int32_t selfDecided(const KnapsackItem &item, double capacity) {
  if (item.profit == 0.0 || knapsackGreater(item.weight, capacity)) return 0;
  if (item.weight == 0.0) return 1;
  return -1;
}

// Negative data has no place in the problem; a profit that is not finite
// has no optimum to return.
bool validItem(const KnapsackItem &item) {
  return std::isfinite(item.profit) && !std::isnan(item.weight) && item.profit >= 0.0 && item.weight >= 0.0;
}

}  // namespace

int64_t knapsackSolveExact(ZV_context *zc, KnapsackItem items[], int32_t n, int32_t solutionWanted,
                           int32_t relaxed, double capacity, double lowerBound, double upperBound) {
  KnapsackSeam seam;
  return knapsackSolveExactWith(zc, items, n, solutionWanted, relaxed, capacity, lowerBound, upperBound, seam);
}

int64_t knapsackSolveExactWith(ZV_context *zc, KnapsackItem items[], int32_t n, int32_t solutionWanted,
                               int32_t /*relaxed*/, double capacity, double lowerBound, double upperBound,
                               KnapsackSeam &seam) {
  if (!(capacity > 0.0)) return kNoResult;
  if (n < 0 || (n > 0 && items == nullptr) || !std::isfinite(lowerBound) || !std::isfinite(upperBound))
    return kNoResult;
  int32_t active = n;
  for (int32_t i = 0; i < active;) {
    if (!validItem(items[i])) return kNoResult;
    const int32_t decided = selfDecided(items[i], capacity);
    if (decided < 0) {
      ++i;
      continue;
    }
    items[i].value = decided;
    std::swap(items[i], items[--active]);
  }
  if (active == 0) return 0;

  double psum = 0.0;
  double wsum = 0.0;
  for (int32_t i = 0; i < active; ++i) {
    psum += items[i].profit;
    wsum += items[i].weight;
  }
  double z = psum;
  bool defined = true;  // whether the values of the active items were set here
  if (!knapsackGreater(wsum, capacity)) {
    for (int32_t i = 0; i < active; ++i) items[i].value = 1;
  } else {
    try {
      z = knapsackCoreSolve(zc, seam, items, 0, active - 1, capacity, solutionWanted == 1, lowerBound, upperBound);
    } catch (const KnapsackWorkSpaceFull &) {
      return kNoResult;
    }
    defined = solutionWanted == 1 && knapsackGreater(z, lowerBound);
  }

  if (defined) {
    double chosen = 0.0;
    for (int32_t i = 0; i < n; ++i)
      if (items[i].value == 1) chosen += items[i].weight;
    if (overweight(chosen, capacity)) {
      for (int32_t i = 0; i < n; ++i) items[i].value = 1;
      return kNoResult;
    }
  }
  if (!(std::fabs(z) < kInt64Limit)) return kNoResult;
  return static_cast<int64_t>(z);
}
