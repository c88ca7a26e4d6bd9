// Tolerant comparisons of the knapsack solver and the ordering of items by
// efficiency (profit per weight, decreasing).
#pragma once

#include <cmath>
#include <cstdint>

#include "cuts/knapsack_exact.h"
#include "linalg/tolerance.h"

constexpr double kKnapsackTolerance = 1e-10;  // relative tolerance of every comparison

// a exceeds b by more than the relative tolerance (an infinity exceeds
// every finite number).
inline bool knapsackGreater(double a, double b) {
  if (std::isinf(a) || std::isinf(b)) return a > b;
  return a - b > kKnapsackTolerance * std::fmax(std::fabs(a), std::fabs(b));
}
inline bool knapsackEqual(double a, double b) { return relativeEqual(a, b, kKnapsackTolerance) != 0; }

// Profit p1 per weight w1 exceeds p2 per w2, compared by cross products.
inline bool moreEfficient(double p1, double w1, double p2, double w2) { return knapsackGreater(p1 * w2, p2 * w1); }
inline bool moreEfficient(const KnapsackItem &a, const KnapsackItem &b) {
  return moreEfficient(a.profit, a.weight, b.profit, b.weight);
}

// Splits items[f..l] (f < l) around the median of three: returns m with
// f <= m < l, items[f..m] no less efficient than the pivot and items[m+1..l]
// no more efficient.
int32_t partitionByEfficiency(KnapsackItem items[], int32_t f, int32_t l);

// Sorts items[f..l] by decreasing efficiency (equal within the tolerance in
// any order).
void sortByEfficiency(KnapsackItem items[], int32_t f, int32_t l);
