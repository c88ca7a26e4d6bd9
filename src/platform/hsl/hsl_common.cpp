/*
 * Produces 0-based pivot positions, either from a caller's order or from a fill-reducing ordering
 * of the pattern.
 */
#include "platform/hsl/hsl_common.h"

#include <vector>

#include "platform/platform_alloc.h"

HslOrderStatus givenPositions(int32_t n, const int32_t *order, int base, int32_t *position) {
  std::vector<char> seen;
  if (!sizeArray(seen, static_cast<size_t>(n))) return HslOrderStatus::OutOfMemory;
  for (int32_t v = 0; v < n; ++v) {
    // Widening first keeps the subtraction from overflowing. With base 1, the order 2, 1, 3 gives
    // positions 1, 0, 2; a repeated value is caught by seen.
    const int64_t p = static_cast<int64_t>(order[v]) - base;
    if (p < 0 || p >= n || seen[p]) return HslOrderStatus::NotPermutation;
    seen[p] = 1;
    position[v] = static_cast<int32_t>(p);
  }
  return HslOrderStatus::Ok;
}

HslOrderStatus fillPositions(int32_t n, const int32_t *ptr, const int32_t *row, int base,
                             FillOrdering kind, int32_t *position) {
  SymmetricGraph graph;
  FillStatus st = buildSymmetricGraph(n, ptr, row, base, &graph);
  if (st == FillStatus::Ok) {
    st = orderGraph(graph, kind, position);
  } else {
    // Without a graph the identity still gives the caller a usable order beside the error status.
    for (int32_t v = 0; v < n; ++v) position[v] = v;
  }
  if (st == FillStatus::OutOfMemory) return HslOrderStatus::OutOfMemory;
  return st == FillStatus::Ok ? HslOrderStatus::Ok : HslOrderStatus::LibraryFailure;
}
