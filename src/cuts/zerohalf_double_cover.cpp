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
    incidence[fill[e.a]++] = Incidence{e.b, e.parity, length};
    incidence[fill[e.b]++] = Incidence{e.a, e.parity, length};
  }
  cover->records = 2 * n;
  cover->record.resize(ctx, int64_t{cover->records} + 1);
  cover->arcs.resize(ctx, 4 * int64_t{graph.edges});
  for (int32_t v = 0; v < n; ++v) {
    Incidence *first = incidence.data() + start[v];
    Incidence *last = incidence.data() + start[v + 1];
    std::sort(first, last, [](const Incidence &x, const Incidence &y) {
      return x.other != y.other ? x.other < y.other : x.parity < y.parity;
    });
    const int64_t degree = last - first;
    const int64_t evenFirst = 2 * start[v];
    cover->record[2 * v].firstArc = evenFirst;
    cover->record[2 * v + 1].firstArc = evenFirst + degree;
    for (int64_t t = 0; t < degree; ++t) {
      const Incidence &inc = first[t];
      const int32_t same = 2 * inc.other;  // the other node's copy of the same parity
      cover->arcs[evenFirst + t] = ZEROHALFarc{inc.length, inc.parity == 0 ? same : same + 1};
      cover->arcs[evenFirst + degree + t] = ZEROHALFarc{inc.length, inc.parity == 0 ? same + 1 : same};
    }
  }
  cover->record[cover->records].firstArc = 4 * int64_t{graph.edges};
}
