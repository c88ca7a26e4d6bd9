// Builds the separation graph of the odd-cycle search from the parity
// system: edges from rows with one or two odd unfixed columns, from pairs
// of odd columns of longer rows (the others weakened away) and from bounds
// close to x*. Returns 0, or 1 for a graph beyond the size limits.
#include "cuts/zerohalf_graph.h"

#include <utility>

#include "cuts/zerohalf_weakening.h"

namespace {

constexpr uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr int64_t kInitialSlots = 1024;

uint64_t edgeKey(int32_t p, int32_t q, int16_t parity) {
  return (static_cast<uint64_t>(p) << 32) | (static_cast<uint64_t>(q) << 1) | static_cast<uint64_t>(parity);
}

uint64_t slotOf(const ZEROHALFsepGraph &g, uint64_t key) {
  return ((key * kHashMultiplier) >> 20) & g.slotMask;
}

// The slot that holds the key, or the empty slot where it would go.
uint64_t probe(const ZEROHALFsepGraph &g, int32_t p, int32_t q, int16_t parity) {
  uint64_t slot = slotOf(g, edgeKey(p, q, parity));
  for (;;) {
    const int32_t stored = g.slots[static_cast<int64_t>(slot)];
    if (stored == 0) return slot;
    const ZEROHALFedge &e = g.edgeList[stored - 1];
    if (e.a == p && e.b == q && e.parity == parity) return slot;
    slot = (slot + 1) & g.slotMask;
  }
}

void initTable(ZV_context *ctx, ZEROHALFsepGraph *g, int64_t size) {
  g->slots.reset(ctx, size);  // every slot empty
  g->slotMask = static_cast<uint64_t>(size - 1);
}

void growTable(ZV_context *ctx, ZEROHALFsepGraph *g) {
  initTable(ctx, g, 2 * static_cast<int64_t>(g->slotMask + 1));
  for (int32_t k = 0; k < g->edges; ++k) {
    const ZEROHALFedge &e = g->edgeList[k];
    g->slots[static_cast<int64_t>(probe(*g, e.a, e.b, e.parity))] = k + 1;
  }
}

// Stores the edge unless its pair and parity hold one at most as heavy;
// replaces a heavier one. False when the graph would exceed its edge limit.
bool placeEdge(ZV_context *ctx, ZEROHALFsepGraph *g, int32_t p, int32_t q, int16_t parity, double weight,
               int32_t row) {
  if (p > q) std::swap(p, q);
  const uint64_t slot = probe(*g, p, q, parity);
  const int32_t stored = g->slots[static_cast<int64_t>(slot)];
  if (stored != 0) {
    ZEROHALFedge &e = g->edgeList[stored - 1];
    if (e.weight > weight) {
      e.weight = weight;
      e.row = row;
    }
    return true;
  }
  if (g->edges >= kZhMaxGraphEdges) return false;
  g->edgeList.reserve(ctx, g->edges + 1);
  g->edgeList[g->edges] = ZEROHALFedge{p, q, weight, row, parity};
  g->slots[static_cast<int64_t>(slot)] = ++g->edges;
  if (2 * static_cast<uint64_t>(g->edges) > g->slotMask + 1) growTable(ctx, g);
  return true;
}

// The weakening work of the rows with three or more odd columns.
int64_t pairWork(const ZEROHALFparitySystem &s) {
  int64_t work = 0;
  for (int32_t i = 0; i < s.rows; ++i) {
    const int64_t k = s.rowLength[i];
    if (s.rowDeleted[i] != 0 || k < 3) continue;
    work += k * (k - 1) / 2 * (k - 2);
    if (work > kZhMaxPairWork) return work;
  }
  return work;
}

// The edges of a row with three or more odd columns: for every pair, the
// other columns weakened away with the rhs left even (even edge) or odd.
bool placePairEdges(ZV_context *ctx, const ZEROHALFparitySystem &s, ZEROHALFsepGraph *g, int32_t row) {
  const int32_t k = s.rowLength[row];
  const int32_t *cols = s.colIndex.data() + s.rowStart[row];
  for (int32_t p = 0; p < k; ++p) {
    for (int32_t q = p + 1; q < k; ++q) {
      double even = 0.0;
      double odd = 0.0;
      const int code = ZEROHALFweakeningValues(k, cols, p, q, s.rhsParity[row], s.slack[row], 0, 1, s, &even, &odd);
      if (code == ZH_WEAKEN_NONE) continue;
      const int32_t np = g->columnNode[cols[p]];
      const int32_t nq = g->columnNode[cols[q]];
      if ((code == ZH_WEAKEN_EVEN || code == ZH_WEAKEN_BOTH) && even < kZhMaxSlack &&
          !placeEdge(ctx, g, np, nq, 0, even, row))
        return false;
      if ((code == ZH_WEAKEN_ODD || code == ZH_WEAKEN_BOTH) && odd < kZhMaxSlack &&
          !placeEdge(ctx, g, np, nq, 1, odd, row))
        return false;
    }
  }
  return true;
}

bool placeRowEdges(ZV_context *ctx, const ZEROHALFparitySystem &s, ZEROHALFsepGraph *g) {
  const int32_t boundNode = g->nodes - 1;
  for (int32_t i = 0; i < s.rows; ++i) {
    if (s.rowDeleted[i] != 0) continue;
    const int32_t *cols = s.colIndex.data() + s.rowStart[i];
    const int32_t k = s.rowLength[i];
    if (k >= 3) {
      if (!placePairEdges(ctx, s, g, i)) return false;
      continue;
    }
    if (!(s.slack[i] < kZhMaxSlack)) continue;
    const int32_t other = k == 1 ? boundNode : g->columnNode[cols[1]];
    if (!placeEdge(ctx, g, g->columnNode[cols[0]], other, s.rhsParity[i], s.slack[i], i)) return false;
  }
  return true;
}

// A bound edge of every unfixed column whose bound lies within kZhMaxSlack
// of x*, with the parity of the bound.
bool placeBoundEdges(ZV_context *ctx, const ZEROHALFilp &ilp, ZEROHALFsepGraph *g) {
  const int32_t boundNode = g->nodes - 1;
  for (int32_t node = 0; node < boundNode; ++node) {
    const int32_t j = g->nodeColumn[node];
    const double x = ilp.point[j];
    const double toLower = x - ilp.lower[j];
    const double toUpper = ilp.upper[j] - x;
    if (zhHasLowerBound(ilp.lower[j]) && toLower < kZhMaxSlack &&
        !placeEdge(ctx, g, node, boundNode, zhParity(ilp.lower[j]), toLower, -1))
      return false;
    if (zhHasUpperBound(ilp.upper[j]) && toUpper < kZhMaxSlack &&
        !placeEdge(ctx, g, node, boundNode, zhParity(ilp.upper[j]), toUpper, -1))
      return false;
  }
  return true;
}

void numberNodes(ZV_context *ctx, const ZEROHALFparitySystem &s, ZEROHALFsepGraph *g) {
  int32_t unfixed = 0;
  for (int32_t j = 0; j < s.columns; ++j) unfixed += s.columnFixed[j] == 0 ? 1 : 0;
  g->nodes = unfixed + 1;
  g->nodeColumn.resize(ctx, g->nodes);
  g->columnNode.resize(ctx, int64_t{s.columns} + 1);
  int32_t node = 0;
  for (int32_t j = 0; j < s.columns; ++j) {
    if (s.columnFixed[j] != 0) continue;
    g->nodeColumn[node] = j;
    g->columnNode[j] = node++;
  }
  g->nodeColumn[node] = s.columns;
  g->columnNode[s.columns] = node;
}

}  // namespace

int32_t ZEROHALFfindEdge(const ZEROHALFsepGraph &graph, int32_t p, int32_t q, int16_t parity) {
  if (p > q) std::swap(p, q);
  return graph.slots[static_cast<int64_t>(probe(graph, p, q, parity))] - 1;
}

int ZEROHALFbuildSepGraph(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                          ZEROHALFsepGraph *graph) {
  graph->edges = 0;
  initTable(ctx, graph, kInitialSlots);
  numberNodes(ctx, system, graph);
  if (graph->nodes - 1 > kZhMaxGraphNodes || pairWork(system) > kZhMaxPairWork) return 1;
  if (placeRowEdges(ctx, system, graph) && placeBoundEdges(ctx, ilp, graph)) return 0;
  graph->edges = 0;
  initTable(ctx, graph, kInitialSlots);
  return 1;
}
