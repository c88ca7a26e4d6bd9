// Orders knapsack items by decreasing efficiency with the tolerant cross
// product test. The loops are bounded by positions, not by the comparison,
// so a tolerance that makes the test intransitive never runs them off the range.
#include "cuts/knapsack_order.h"

#include <utility>

namespace {

constexpr int32_t kInsertionSortSize = 16;  // ranges up to this size are sorted by insertion

void orderPair(KnapsackItem &a, KnapsackItem &b) {
  if (moreEfficient(b, a)) std::swap(a, b);
}

void insertionSort(KnapsackItem items[], int32_t f, int32_t l) {
  for (int32_t i = f + 1; i <= l; ++i) {
    const KnapsackItem x = items[i];
    int32_t k = i;
    for (; k > f && moreEfficient(x, items[k - 1]); --k) items[k] = items[k - 1];
    items[k] = x;
  }
}

}  // namespace

int32_t partitionByEfficiency(KnapsackItem items[], int32_t f, int32_t l) {
  const int32_t mid = f + (l - f) / 2;
  orderPair(items[f], items[mid]);
  orderPair(items[mid], items[l]);
  orderPair(items[f], items[mid]);
  const double pp = items[mid].profit;
  const double pw = items[mid].weight;
  int32_t i = f - 1;
  int32_t j = l + 1;
  for (;;) {
    do ++i; while (moreEfficient(items[i].profit, items[i].weight, pp, pw));
    do --j; while (moreEfficient(pp, pw, items[j].profit, items[j].weight));
    if (i >= j) return j;
    std::swap(items[i], items[j]);
  }
}

void sortByEfficiency(KnapsackItem items[], int32_t f, int32_t l) {
  while (l - f + 1 > kInsertionSortSize) {
    const int32_t m = partitionByEfficiency(items, f, l);
    if (m - f < l - m) {  // recurse into the smaller part, loop on the larger
      sortByEfficiency(items, f, m);
      f = m + 1;
    } else {
      sortByEfficiency(items, m + 1, l);
      l = m;
    }
  }
  insertionSort(items, f, l);
}
