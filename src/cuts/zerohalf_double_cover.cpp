// Builds the double cover of the separation graph: two records per node
// (its even and its odd copy) and four arcs per edge, an odd edge crossing
// between the copies, in the order the shortest-path scans rely on.
#include <algorithm>

#include "cuts/zerohalf_graph.h"

namespace {

// One end of an edge as seen from a node.
struct Incidence {
  int32_t other;
  int16_t parity;
  int32_t length;
  int32_t edge;
};

}  // namespace

void ZEROHALFbuildDoubleCover(ZV_context *ctx, const ZEROHALFsepGraph &graph, ZEROHALFdoubleCover *cover) {
  const int32_t n = graph.nodes;
  ZhArray<int64_t> start(ctx, int64_t{n} + 1);
  for (int32_t k = 0; k < graph.edges; ++k) {
    start[graph.edgeList[k].a + 1] += 1;
    start[graph.edgeList[k].b + 1] += 1;
  }
  for (int32_t v = 0; v < n; ++v) start[v + 1] += start[v];
  ZhArray<Incidence> incidence(ctx, 2 * int64_t{graph.edges});
  ZhArray<int64_t> fill(ctx, n);
  for (int32_t v = 0; v < n; ++v) fill[v] = start[v];
  for (int32_t k = 0; k < graph.edges; ++k) {
    const ZEROHALFedge &e = graph.edgeList[k];
    const int32_t length = static_cast<int32_t>(e.weight * kZhLengthScale);
    incidence[fill[e.a]++] = Incidence{e.b, e.parity, length, k};
    incidence[fill[e.b]++] = Incidence{e.a, e.parity, length, k};
  }
  cover->records = 2 * n;
  cover->firstArc.resize(ctx, int64_t{cover->records} + 1);
  cover->arcs.resize(ctx, 4 * int64_t{graph.edges});
  cover->arcEdge.resize(ctx, 4 * int64_t{graph.edges});
  cover->shortestArc.resize(ctx, cover->records);
  cover->distance.resize(ctx, cover->records);
  cover->predecessor.resize(ctx, cover->records);
  cover->predecessorEdge.resize(ctx, cover->records);
  for (int32_t v = 0; v < n; ++v) {
    Incidence *first = incidence.data() + start[v];
    Incidence *last = incidence.data() + start[v + 1];
    std::sort(first, last, [](const Incidence &x, const Incidence &y) {
      return x.other != y.other ? x.other < y.other : x.parity < y.parity;
    });
    const int64_t degree = last - first;
    const int64_t evenFirst = 2 * start[v];
    cover->firstArc[2 * v] = evenFirst;
    cover->firstArc[2 * v + 1] = evenFirst + degree;
    int32_t shortest = kZhLengthScale;
    for (int64_t t = 0; t < degree; ++t) {
      const Incidence &inc = first[t];
      shortest = std::min(shortest, inc.length);
      const int32_t same = 2 * inc.other;  // the other node's copy of the same parity
      cover->arcs[evenFirst + t] = ZEROHALFarc{inc.length, inc.parity == 0 ? same : same + 1};
      cover->arcs[evenFirst + degree + t] = ZEROHALFarc{inc.length, inc.parity == 0 ? same + 1 : same};
      cover->arcEdge[evenFirst + t] = inc.edge;
      cover->arcEdge[evenFirst + degree + t] = inc.edge;
    }
    cover->shortestArc[2 * v] = shortest;
    cover->shortestArc[2 * v + 1] = shortest;
  }
  cover->firstArc[cover->records] = 4 * int64_t{graph.edges};
}
