// The odd-cycle search of the zero-half separator: shortest closed walks of
// odd parity and weight below 1 through every node of the separation graph,
// each naming a set of rows whose combination gives a violated cut.
#pragma once

#include <cstdint>

#include "cuts/zerohalf_combination.h"
#include "cuts/zerohalf_cut_list.h"
#include "cuts/zerohalf_graph.h"
#include "cuts/zerohalf_system.h"

// The simple odd cycles through one node: cycle c has weight[c] and the
// edges edge[start[c] .. start[c] + length[c]) in walk order.
struct ZEROHALFcycleList {
  int32_t count = 0;
  int64_t entries = 0;
  ZhArray<double> weight;
  ZhArray<int64_t> start;
  ZhArray<int32_t> length;
  ZhArray<int32_t> edge;
};

// Scratch space of the cycle and cut steps, sized once per search.
struct ZEROHALFcycleWork {
  ZhArray<int32_t> nodeUses;  // per node, 0 between cycles
  ZhArray<int32_t> path;      // edges of the cycle being formed
  ZhArray<int8_t> rowSeen;    // per row, 0 between cuts
  ZhArray<int32_t> rows;      // rows of the cut being formed
  ZEROHALFworkRow combined;
};

void ZEROHALFcycleWorkInit(ZV_context *ctx, const ZEROHALFsepGraph &graph, const ZEROHALFparitySystem &system,
                           ZEROHALFcycleWork *work);

// The cycles through node a, shortest paths from its even copy (the tree
// from its odd copy is that tree mirrored): for every other node i in
// increasing order, the walk from its even copy back to both copies of a
// when the distances of i's two copies add up to below 1.0001 units of
// slack; walks that use a node more than twice or repeat a listed cycle
// (either way round) are dropped.
void ZEROHALFshortestOddCycles(ZV_context *ctx, int32_t a, const ZEROHALFsepGraph &graph, ZEROHALFdoubleCover *cover,
                               ZEROHALFcycleWork *work, ZEROHALFcycleList *cycles);

// The cut of a cycle: the rows of its edges in walk order (bound edges and
// repeats left out) combined with the slack check and finished with the
// cut-off. 1 with the cut in work->combined, its rows in work->rows and
// *violation = Σ coefficient·x* - rhs; 0 for none (also when the violation
// is more than 1e-4 from the expected one).
int ZEROHALFcutFromCycle(ZV_context *ctx, int32_t numEdges, const int32_t edges[], const ZEROHALFsepGraph &graph,
                         const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp, ZEROHALFcycleWork *work,
                         int32_t *numRows, double *violation);

// The search: for every node in order its cycles and their cuts; cuts
// violated by more than kZhMinViolation enter list (without duplicates)
// until it holds kZhMaxCuts. After a node, the arcs leaving its copies get
// length 10000. A graph beyond its size limits gives no cuts. Returns the
// number of nodes whose cycles were searched.
int32_t ZEROHALFoddCycleSearch(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                               ZEROHALFcutList *list);
