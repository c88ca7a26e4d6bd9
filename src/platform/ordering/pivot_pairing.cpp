/*
 * Matches variables that have a small diagonal with a strong neighbour, then orders the graph with
 * each pair merged into one node. matchSmallDiagonals passes over the values once for diagonals
 * and row maxima and once for candidates, then fills PivotPairs greedily. orderPairedGraph takes
 * those pairs with a graph of the same size, contracts it, calls orderGraph and expands the node
 * order back to variables.
 */
#include "platform/ordering/pivot_pairing.h"

#include <algorithm>
#include <cmath>

#include "platform/platform_alloc.h"

namespace {

// A diagonal is small below this fraction of the largest entry of its row.
constexpr double kSmallDiagonal = 1e-8;

}  // namespace

// Entries are used without a range test, unlike in buildSymmetricGraph: every index minus base
// must lie in 0 .. n-1.
FillStatus matchSmallDiagonals(int32_t n, const int64_t *ptr, const int64_t *index,
                               const double *val, int base, PivotPairs *pairs) {
  std::vector<double> diag, rowMax, best;
  std::vector<int32_t> candidate;
  if (!sizeArray(diag, n) || !sizeArray(rowMax, n) || !sizeArray(best, n) ||
      !sizeArray(candidate, n) || !sizeArray(pairs->mate, n) || !sizeArray(pairs->second, n))
    return FillStatus::OutOfMemory;
  auto forEachEntry = [&](auto &&visit) {
    for (int32_t i = 0; i < n; ++i)
      for (int64_t p = ptr[i] - base; p < ptr[i + 1] - base; ++p)
        visit(i, static_cast<int32_t>(index[p] - base), std::fabs(val[p]));
  };
  forEachEntry([&](int32_t i, int32_t j, double v) {
    // Repeated diagonal entries add up as magnitudes, and a missing diagonal stays 0 and so counts
    // as small.
    if (i == j) diag[i] += v;
    rowMax[i] = std::max(rowMax[i], v);
    rowMax[j] = std::max(rowMax[j], v);
  });
  auto isSmall = [&](int32_t v) { return diag[v] <= kSmallDiagonal * rowMax[v]; };
  std::fill(candidate.begin(), candidate.end(), -1);
  auto offer = [&](int32_t v, int32_t u, double a) {
    // The strict comparison keeps the first of equal neighbours and refuses zero entries. Two
    // small diagonals are never paired with each other.
    if (isSmall(v) && !isSmall(u) && a > best[v]) {
      best[v] = a;
      candidate[v] = u;
    }
  };
  forEachEntry([&](int32_t i, int32_t j, double v) {
    if (i == j) return;
    offer(i, j, v);
    offer(j, i, v);
  });
  std::fill(pairs->mate.begin(), pairs->mate.end(), -1);
  // Lower indices choose first and there is no second choice: if 0 and 1 both have candidate 2,
  // then 0 gets it and 1 stays single.
  for (int32_t v = 0; v < n; ++v) {
    const int32_t u = candidate[v];
    if (u < 0 || pairs->mate[v] >= 0 || pairs->mate[u] >= 0) continue;
    pairs->mate[v] = u;
    pairs->mate[u] = v;
    pairs->second[v] = 1;
  }
  return FillStatus::Ok;
}

FillStatus orderPairedGraph(const SymmetricGraph &graph, const PivotPairs &pairs,
                            FillOrdering kind, int32_t *position) {
  const int32_t n = graph.n;
  // Written before any allocation, so each early return leaves the identity; position is not
  // touched again until the last loop.
  for (int32_t v = 0; v < n; ++v) position[v] = v;
  // Nodes: one per pair (numbered at its first member) and one per single.
  std::vector<int32_t> node, members, memberStart, nodePosition;
  if (!sizeArray(node, n) || !sizeArray(memberStart, static_cast<size_t>(n) + 1) ||
      !sizeArray(members, n))
    return FillStatus::OutOfMemory;
  int32_t nodes = 0;
  for (int32_t v = 0; v < n; ++v) {
    const int32_t m = pairs.mate[v];
    // A partner with a lower index already has its number: mate {2,-1,0} gives node {0,1,0} and
    // nodes = 2.
    node[v] = m >= 0 && m < v ? node[m] : nodes++;
  }
  for (int32_t v = 0; v < n; ++v) ++memberStart[node[v] + 1];
  for (int32_t k = 0; k < nodes; ++k) memberStart[k + 1] += memberStart[k];
  {
    std::vector<int32_t> fill;
    if (!sizeArray(fill, nodes)) return FillStatus::OutOfMemory;
    std::copy(memberStart.begin(), memberStart.begin() + nodes, fill.begin());
    // Two passes put the second member last whatever its index: with second {1,0,0} the pair of 0
    // and 2 is stored as {2,0}.
    for (int32_t v = 0; v < n; ++v)
      if (!pairs.second[v]) members[fill[node[v]]++] = v;
    for (int32_t v = 0; v < n; ++v)
      if (pairs.second[v]) members[fill[node[v]]++] = v;
  }
  // The node graph: the neighbours of a node's members, as node numbers.
  std::vector<int64_t> ptr, index;
  if (!sizeArray(ptr, static_cast<size_t>(nodes) + 1) || !sizeArray(index, graph.adj.size()))
    return FillStatus::OutOfMemory;
  int64_t out = 0;
  for (int32_t k = 0; k < nodes; ++k) {
    ptr[k] = out;
    for (int32_t m = memberStart[k]; m < memberStart[k + 1]; ++m) {
      const int32_t v = members[m];
      // The edge inside a pair turns into a self-loop and a shared neighbour appears twice;
      // buildSymmetricGraph drops both.
      for (int32_t p = graph.start[v]; p < graph.start[v + 1]; ++p)
        index[out++] = node[graph.adj[p]];
    }
  }
  ptr[nodes] = out;
  SymmetricGraph compressed;
  FillStatus st = buildSymmetricGraph(nodes, ptr.data(), index.data(), 0, &compressed);
  if (st == FillStatus::Ok && !sizeArray(nodePosition, nodes)) st = FillStatus::OutOfMemory;
  if (st == FillStatus::Ok) st = orderGraph(compressed, kind, nodePosition.data());
  if (st != FillStatus::Ok) return st;
  // Expand: nodes in their order, members in turn.
  std::vector<int32_t> nodeAt;
  if (!sizeArray(nodeAt, nodes)) return FillStatus::OutOfMemory;
  for (int32_t k = 0; k < nodes; ++k) nodeAt[nodePosition[k]] = k;
  int32_t next = 0;
  for (int32_t q = 0; q < nodes; ++q) {
    const int32_t k = nodeAt[q];
    // Counting through a node's members keeps partners adjacent: nodes {2,0} and {1}, with the
    // second node ordered first, give position {2,0,1}.
    for (int32_t m = memberStart[k]; m < memberStart[k + 1]; ++m) position[members[m]] = next++;
  }
  return FillStatus::Ok;
}
