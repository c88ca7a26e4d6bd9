// Partial sorting of the knapsack items around the break item: the parts
// away from it wait on the interval stack, nearest on top, and are sorted
// when an end of the core reaches them. A full stack ends the solve with
// KnapsackWorkSpaceFull.
#include <utility>

#include "cuts/knapsack_order.h"
#include "cuts/knapsack_solver.h"

namespace {

constexpr int32_t kSortedBlockSize = 16;  // partitioning stops at blocks of this size

void push(KnapsackSolver &a, KnapsackSide side, int32_t f, int32_t l) {
  if (a.leftCount + a.rightCount >= a.stackSize) throw KnapsackWorkSpaceFull{};  // "interval stack full"
  if (side == KnapsackSide::Left) {
    a.stack[a.leftCount++] = {f, l};
  } else {
    a.stack[a.stackSize - 1 - a.rightCount++] = {f, l};
  }
}

// A block boundary p moved by step when it lies in lo..hi, the positions
// whose items moved.
int32_t shifted(int32_t p, int32_t lo, int32_t hi, int32_t step) { return p >= lo && p <= hi ? p + step : p; }

}  // namespace

bool knapsackHasChance(const KnapsackSolver &a, int32_t i, KnapsackSide side) {
  const KnapsackItem &item = a.items[i];
  const KnapsackItem &br = a.items[a.b];
  const double sign = side == KnapsackSide::Right ? 1.0 : -1.0;
  return (a.psumb - kKnapsackBoundSlack - a.z + sign * item.profit) * br.weight -
             (a.wsumb - a.capacity + sign * item.weight) * br.profit >=
         0.0;
}

void knapsackFindBreak(KnapsackSolver &a) {
  int32_t f = a.first;
  int32_t l = a.last;
  double ws = 0.0;
  double ps = 0.0;
  while (l - f + 1 > kSortedBlockSize) {
    const int32_t m = partitionByEfficiency(a.items, f, l);
    double wl = 0.0;
    double pl = 0.0;
    for (int32_t i = f; i <= m; ++i) {
      wl += a.items[i].weight;
      pl += a.items[i].profit;
    }
    if (knapsackGreater(ws + wl, a.capacity)) {
      push(a, KnapsackSide::Right, m + 1, l);
      l = m;
    } else {
      push(a, KnapsackSide::Left, f, m);
      ws += wl;
      ps += pl;
      f = m + 1;
    }
  }
  sortByEfficiency(a.items, f, l);
  a.fsort = f;
  a.lsort = l;
  // The partition sums put the break in this block; l stands for it should
  // rounding let the running sum stay within the capacity.
  int32_t b = f;
  for (; b < l && !knapsackGreater(ws + a.items[b].weight, a.capacity); ++b) {
    ws += a.items[b].weight;
    ps += a.items[b].profit;
  }
  a.b = b;
  a.psumb = ps;
  a.wsumb = ws;
}

void knapsackAdvanceRight(KnapsackSolver &a) {
  while (!a.rightDone && a.t > a.lsort) {
    if (a.rightCount == 0) {
      a.rightDone = true;
      return;
    }
    const KnapsackInterval next = a.stack[a.stackSize - a.rightCount--];
    int32_t k = next.first - 1;  // the items with a chance gather at the front
    for (int32_t i = next.first; i <= next.last; ++i)
      if (knapsackHasChance(a, i, KnapsackSide::Right)) std::swap(a.items[++k], a.items[i]);
    if (k < next.first) continue;
    sortByEfficiency(a.items, next.first, k);
    a.t = next.first;
    a.lsort = k;
  }
}

void knapsackAdvanceLeft(KnapsackSolver &a) {
  while (!a.leftDone && a.s < a.fsort) {
    if (a.leftCount == 0) {
      a.leftDone = true;
      return;
    }
    const KnapsackInterval next = a.stack[--a.leftCount];
    int32_t k = next.last + 1;  // the items with a chance gather at the back
    for (int32_t i = next.last; i >= next.first; --i)
      if (knapsackHasChance(a, i, KnapsackSide::Left)) std::swap(a.items[--k], a.items[i]);
    if (k > next.last) continue;
    sortByEfficiency(a.items, k, next.last);
    a.s = next.last;
    a.fsort = k;
  }
}

void knapsackMoveRight(KnapsackSolver &a, int32_t from, int32_t at) {
  const KnapsackItem moved = a.items[from];
  for (int32_t i = from; i > at; --i) a.items[i] = a.items[i - 1];
  a.items[at] = moved;
  a.lsort = a.lsort < at ? at : shifted(a.lsort, at, from - 1, 1);
  for (int32_t k = a.stackSize - a.rightCount; k < a.stackSize; ++k) {
    a.stack[k].first = shifted(a.stack[k].first, at, from, 1);
    a.stack[k].last = shifted(a.stack[k].last, at, from - 1, 1);
  }
}

void knapsackMoveLeft(KnapsackSolver &a, int32_t from, int32_t at) {
  const KnapsackItem moved = a.items[from];
  for (int32_t i = from; i < at; ++i) a.items[i] = a.items[i + 1];
  a.items[at] = moved;
  a.fsort = a.fsort > at ? at : shifted(a.fsort, from + 1, at, -1);
  for (int32_t k = 0; k < a.leftCount; ++k) {
    a.stack[k].last = shifted(a.stack[k].last, from, at, -1);
    a.stack[k].first = shifted(a.stack[k].first, from + 1, at, -1);
  }
}
