/*
 * Turns a sparsity pattern into symmetric neighbour lists and has AMD or METIS compute an
 * elimination order on them. Both buildSymmetricGraph overloads forward to one template, which
 * counts, fills, sorts and compacts the lists; orderGraph then reads that graph and writes the
 * caller's position array. The identity goes into position before a library is tried and again
 * after a failure, so the array holds a valid order on every return.
 */
#include "platform/ordering/fill_ordering.h"

#include <algorithm>
#include <numeric>

#include "platform/platform_alloc.h"

extern "C" {
#include <amd.h>
#include <metis.h>
}

namespace {

// On OutOfMemory graph->n is already set while the arrays may still hold earlier contents, so the
// status has to be checked before the graph is used.
template <typename Ptr, typename Index>
FillStatus buildGraph(int32_t n, const Ptr *ptr, const Index *index, int base,
                      SymmetricGraph *graph) {
  graph->n = n;
  std::vector<int32_t> count;
  if (!sizeArray(count, static_cast<size_t>(n) + 1)) return FillStatus::OutOfMemory;
  // Visits every off-diagonal entry (u, v) in range, 0-based.
  auto forEachEntry = [&](auto &&visit) {
    for (int32_t v = 0; v < n; ++v) {
      const int64_t first = static_cast<int64_t>(ptr[v]) - base;
      const int64_t last = static_cast<int64_t>(ptr[v + 1]) - base;
      if (first < 0 || last < first) continue;
      for (int64_t p = first; p < last; ++p) {
        // The subtraction and range test run in 64 bits, so a large index is rejected before the
        // cast to int32_t could wrap it into range.
        const int64_t u = static_cast<int64_t>(index[p]) - base;
        if (u < 0 || u >= n || u == v) continue;
        visit(static_cast<int32_t>(u), v);
      }
    }
  };
  forEachEntry([&](int32_t u, int32_t v) {
    // Counting at both ends makes one triangle enough. Counts sit one slot up, so the running sum
    // gives list starts: entries (0,1) and (1,2) with n = 3 count to {0,1,2,1} and sum to
    // {0,1,3,4}, four slots in all.
    ++count[u + 1];
    ++count[v + 1];
  });
  std::partial_sum(count.begin(), count.end(), count.begin());
  std::vector<int32_t> fill, adj;
  if (!sizeArray(fill, static_cast<size_t>(n)) ||
      !sizeArray(adj, static_cast<size_t>(count[n])))
    return FillStatus::OutOfMemory;
  // fill holds the moving write cursors; count must stay untouched because the compaction below
  // still needs the original list bounds.
  std::copy(count.begin(), count.end() - 1, fill.begin());
  forEachEntry([&](int32_t u, int32_t v) {
    adj[fill[u]++] = v;
    adj[fill[v]++] = u;
  });
  // Sort each list and drop repeats, compacting in place.
  if (!sizeArray(graph->start, static_cast<size_t>(n) + 1)) return FillStatus::OutOfMemory;
  int32_t out = 0;
  for (int32_t v = 0; v < n; ++v) {
    auto first = adj.begin() + count[v], last = adj.begin() + count[v + 1];
    std::sort(first, last);
    last = std::unique(first, last);
    graph->start[v] = out;
    // out never passes count[v], since earlier lists only shrink, so writing in place cannot
    // overwrite a list that is still to be read.
    for (auto it = first; it != last; ++it) adj[out++] = *it;
  }
  graph->start[n] = out;
  adj.resize(out);
  graph->adj.swap(adj);
  return FillStatus::Ok;
}

void identity(int32_t n, int32_t *position) {
  for (int32_t v = 0; v < n; ++v) position[v] = v;
}

FillStatus minimumDegree(const SymmetricGraph &g, int32_t *position) {
  std::vector<int32_t> order;
  if (!sizeArray(order, static_cast<size_t>(g.n))) return FillStatus::OutOfMemory;
  double control[AMD_CONTROL], info[AMD_INFO];
  amd_defaults(control);
  const int status = amd_order(g.n, g.start.data(), g.adj.data(), order.data(), control, info);
  if (status == AMD_OUT_OF_MEMORY) return FillStatus::OutOfMemory;
  if (status != AMD_OK && status != AMD_OK_BUT_JUMBLED) return FillStatus::LibraryFailure;
  // AMD returns the vertex at each step, so the result is inverted: order {2,0,1} becomes position
  // {1,2,0}.
  for (int32_t k = 0; k < g.n; ++k) position[order[k]] = k;
  return FillStatus::Ok;
}

FillStatus nestedDissection(const SymmetricGraph &g, int32_t *position) {
  std::vector<idx_t> start, adj, perm, iperm;
  if (!sizeArray(perm, static_cast<size_t>(g.n)) || !sizeArray(iperm, static_cast<size_t>(g.n)))
    return FillStatus::OutOfMemory;
  // METIS takes non-const arrays of its own index type.
  try {
    // These copies do not go through sizeArray, so std::bad_alloc has to be caught here to become
    // a status code.
    start.assign(g.start.begin(), g.start.end());
    adj.assign(g.adj.begin(), g.adj.end());
  } catch (const std::bad_alloc &) {
    return FillStatus::OutOfMemory;
  }
  idx_t n = g.n, options[METIS_NOPTIONS];
  METIS_SetDefaultOptions(options);
  options[METIS_OPTION_NUMBERING] = 0;
  const int status =
      METIS_NodeND(&n, start.data(), adj.data(), nullptr, options, perm.data(), iperm.data());
  if (status == METIS_ERROR_MEMORY) return FillStatus::OutOfMemory;
  if (status != METIS_OK) return FillStatus::LibraryFailure;
  // perm[k] is the vertex eliminated k-th, iperm its inverse.
  for (int32_t v = 0; v < g.n; ++v) position[v] = static_cast<int32_t>(iperm[v]);
  return FillStatus::Ok;
}

}  // namespace

FillStatus buildSymmetricGraph(int32_t n, const int64_t *ptr, const int64_t *index, int base,
                               SymmetricGraph *graph) {
  return buildGraph(n, ptr, index, base, graph);
}

FillStatus buildSymmetricGraph(int32_t n, const int32_t *ptr, const int32_t *index, int base,
                               SymmetricGraph *graph) {
  return buildGraph(n, ptr, index, base, graph);
}

FillStatus orderGraph(const SymmetricGraph &graph, FillOrdering kind, int32_t *position) {
  identity(graph.n, position);
  // Without edges every order is as good; METIS also refuses such graphs.
  if (graph.n <= 1 || graph.adj.empty()) return FillStatus::Ok;
  FillStatus status = kind == FillOrdering::MinimumDegree ? minimumDegree(graph, position)
                                                          : nestedDissection(graph, position);
  if (status != FillStatus::Ok) identity(graph.n, position);
  return status;
}
