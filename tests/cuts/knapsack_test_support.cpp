/*
 * Builds knapsack rows from a seed, turns them into solver items and computes reference optima
 * without the solver. Profit and weight sit in parallel vectors, and their shared index becomes
 * the item's key, so values can be read back by key after a solve has reordered the items. Subset
 * enumeration serves small rows, a dynamic program integral ones.
 */
#include "knapsack_test_support.h"

#include <algorithm>
#include <cmath>

#include "linalg/random.h"

namespace kstest {

std::vector<KnapsackItem> itemsOf(const Instance &inst) {
  std::vector<KnapsackItem> items;
  for (size_t k = 0; k < inst.profit.size(); ++k)
    items.push_back({inst.profit[k], inst.weight[k], -1, static_cast<int32_t>(k)});
  return items;
}

std::vector<int32_t> valuesByKey(const std::vector<KnapsackItem> &items) {
  // The -2 stays wherever no item carries that key, so a lost key shows; a key out of range makes
  // at() throw.
  std::vector<int32_t> values(items.size(), -2);
  for (const KnapsackItem &item : items) values.at(static_cast<size_t>(item.varIndex)) = item.value;
  return values;
}

double bruteForceOptimum(const Instance &inst) {
  std::vector<size_t> use;
  for (size_t k = 0; k < inst.weight.size(); ++k)
    if (inst.weight[k] > 0.0) use.push_back(k);
  double best = 0.0;
  const uint64_t subsets = uint64_t{1} << use.size();
  // Mask 0, the empty choice, is already covered by best starting at 0.
  for (uint64_t mask = 1; mask < subsets; ++mask) {
    double p = 0.0;
    double w = 0.0;
    for (size_t j = 0; j < use.size(); ++j) {
      if ((mask >> j) & 1) {
        p += inst.profit[use[j]];
        w += inst.weight[use[j]];
      }
    }
    if (w <= inst.capacity) best = std::max(best, p);
  }
  return best;
}

int64_t dynamicProgramOptimum(const Instance &inst) {
  const auto cap = static_cast<int64_t>(inst.capacity);
  std::vector<int64_t> best(static_cast<size_t>(cap) + 1, 0);  // best[r]: best profit within weight r
  for (size_t k = 0; k < inst.weight.size(); ++k) {
    const auto w = static_cast<int64_t>(inst.weight[k]);
    const auto p = static_cast<int64_t>(inst.profit[k]);
    // Capacities run downwards so that best[r - w] still excludes item k. Upwards, a single item
    // of weight 2 and profit 3 would count twice and give best[4] = 6.
    for (int64_t r = cap; r >= w; --r) best[r] = std::max(best[r], best[r - w] + p);
  }
  return best[cap];
}

Instance integralInstance(Correlation kind, int32_t n, int32_t range, int32_t seed) {
  Instance inst;
  int32_t rng = seed;
  auto draw = [&](int32_t lo, int32_t hi) {
    return static_cast<double>(lo + static_cast<int32_t>(randomUniform(&rng) * (hi - lo + 1)));
  };
  double total = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    const double w = draw(1, range);
    double p = w;
    switch (kind) {
      case Correlation::Uncorrelated: p = draw(1, range); break;
      // With range 100 the profit lies within 10 of the weight; the floor of 1 keeps light items
      // profitable.
      case Correlation::Weak: p = std::max(1.0, w + draw(-range / 10, range / 10)); break;
      case Correlation::Strong: p = w + range / 10; break;
      case Correlation::SubsetSum: break;
    }
    inst.weight.push_back(w);
    inst.profit.push_back(p);
    total += w;
  }
  inst.capacity = std::floor(total / 2.0);
  return inst;
}

Instance lateOptimumInstance(double unit, int32_t perSide, int32_t seed) {
  Instance inst;
  int32_t rng = seed;
  // Rank falls by one per add, so items are created in order of decreasing efficiency. With
  // perSide 80 the weight-2 item gets 82 and the last multiple of 4 gets 2.
  double rank = 2.0 * perSide + 2.0;
  auto add = [&](double w) {
    inst.weight.push_back(w);
    inst.profit.push_back(unit * w + rank * w);
    rank -= 1.0;
  };
  auto multipleOf4 = [&] { return 4.0 * (1.0 + std::floor(randomUniform(&rng) * 20.0)); };
  // Starts at 2 to count the weight-2 item, which is added only after the loop.
  double breakWeight = 2.0;
  for (int32_t k = 0; k < perSide; ++k) {
    add(multipleOf4());
    breakWeight += inst.weight.back();
  }
  add(2.0);
  for (int32_t k = 0; k < perSide; ++k) add(multipleOf4());
  rank = 0.0;
  add(5.0);
  inst.capacity = breakWeight + 3.0;
  // Profit and weight swap together, so each pair survives the shuffle.
  for (size_t q = inst.weight.size(); q > 1; --q) {
    const auto j = static_cast<size_t>(randomUniform(&rng) * static_cast<double>(q));
    std::swap(inst.weight[q - 1], inst.weight[j]);
    std::swap(inst.profit[q - 1], inst.profit[j]);
  }
  return inst;
}

double chosenProfit(const std::vector<KnapsackItem> &items) {
  double p = 0.0;
  for (const KnapsackItem &item : items)
    if (item.value == 1 && item.weight > 0.0) p += item.profit;
  return p;
}

double chosenWeight(const std::vector<KnapsackItem> &items) {
  double w = 0.0;
  for (const KnapsackItem &item : items)
    if (item.value == 1) w += item.weight;
  return w;
}

}  // namespace kstest
