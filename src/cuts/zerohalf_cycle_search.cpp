// The odd-cycle search: the separation graph and its double cover, then for
// every node its odd cycles and their cuts, until kZhMaxCuts distinct cuts
// violated by more than kZhMinViolation are listed. A graph beyond its size
// limits gives an empty list.
#include <initializer_list>

#include "cuts/zerohalf_odd_cycles.h"

int32_t ZEROHALFoddCycleSearch(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                               ZEROHALFcutList *list) {
  ZEROHALFsepGraph graph;
  if (ZEROHALFbuildSepGraph(ctx, system, ilp, &graph) != 0) return 0;
  ZEROHALFdoubleCover cover;
  ZEROHALFbuildDoubleCover(ctx, graph, &cover);
  ZEROHALFcycleWork work;
  ZEROHALFcycleWorkInit(ctx, graph, system, &work);
  ZEROHALFcycleList cycles;
  for (int32_t a = 0; a < graph.nodes; ++a) {
    ZEROHALFshortestOddCycles(ctx, a, graph, &cover, &work, &cycles);
    for (int32_t c = 0; c < cycles.count; ++c) {
      int32_t numRows = 0;
      double violation = 0.0;
      const int made = ZEROHALFcutFromCycle(ctx, cycles.length[c], cycles.edge.data() + cycles.start[c], graph,
                                            system, ilp, &work, &numRows, &violation);
      if (made == 1 && violation > kZhMinViolation) {
        ZEROHALFinsertCut(ctx, list, work.combined, violation, numRows, work.rows.data());
        if (list->full()) return a + 1;
      }
    }
    // Later sources may not pass through a cheaply.
    for (const int32_t r : {2 * a, 2 * a + 1}) {
      for (int64_t p = cover.firstArc[r]; p < cover.firstArc[r + 1]; ++p) cover.arcs[p].length = kZhLengthScale;
      cover.shortestArc[r] = kZhLengthScale;
    }
  }
  return graph.nodes;
}
