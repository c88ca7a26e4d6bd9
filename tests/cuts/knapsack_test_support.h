// Instances, oracles and solution checks for the exact knapsack tests.
#pragma once

#include <cstdint>
#include <vector>

#include "cuts/knapsack_exact.h"

namespace kstest {

// Profits, weights and a capacity; item k gets key k.
struct Instance {
  std::vector<double> profit;
  std::vector<double> weight;
  double capacity = 0.0;
};

// The items of an instance, values -1, keys 0, 1, ...
std::vector<KnapsackItem> itemsOf(const Instance &inst);

// Values by key after a solve (which reorders the items).
std::vector<int32_t> valuesByKey(const std::vector<KnapsackItem> &items);

// Best profit over items of positive weight, enumerating all subsets (n <= 24).
double bruteForceOptimum(const Instance &inst);
// Best profit by the dynamic program over integral capacity, for integral
// weights and profits.
int64_t dynamicProgramOptimum(const Instance &inst);

// Integral instance classes of the tests: n items with weights 1..range.
enum class Correlation { Uncorrelated, Weak, Strong, SubsetSum };
Instance integralInstance(Correlation kind, int32_t n, int32_t range, int32_t seed);

// A row whose optimum is found only when the least efficient item enters
// the core, long after the one item it must be combined with: with profits
// unit * weight + rank * weight (efficiencies unit + rank, all different),
// every item but two weighs a multiple of 4, the capacity is 3 above the
// weight of the break solution, and only removing its weight-2 item (the
// last before the break) and adding the weight-5 item (the last of all)
// reaches it. perSide items on each side of the break, in shuffled order.
Instance lateOptimumInstance(double unit, int32_t perSide, int32_t seed);

// The chosen items' profit (items of weight 0 left out) and weight.
double chosenProfit(const std::vector<KnapsackItem> &items);
double chosenWeight(const std::vector<KnapsackItem> &items);

}  // namespace kstest
