// The separation graph of the odd-cycle search and its double cover. Nodes
// are the unfixed columns (in column order) plus one bound node; an edge
// stands for a parity row with one or two odd unfixed columns, for a pair
// of odd columns of a longer row with the others weakened away, or for a
// bound of a column close to x*; its weight is the slack it costs and its
// parity that of the right-hand side it leaves. At most one edge per node
// pair and parity, the lightest (the first on equal weights), found through
// a hash table keyed by the pair, so memory grows with the edges only.
#pragma once

#include <cstdint>

#include "cuts/zerohalf_system.h"

struct ZEROHALFedge {
  int32_t a;  // end nodes, a < b
  int32_t b;
  double weight;  // below kZhMaxSlack
  int32_t row;    // -1 for a bound edge
  int16_t parity;
};

struct ZEROHALFsepGraph {
  int32_t nodes = 0;  // unfixed columns + 1; the last one is the bound node
  int32_t edges = 0;
  ZhArray<int32_t> nodeColumn;  // per node; the bound node maps to the column count
  ZhArray<int32_t> columnNode;  // per column + 1; the last entry holds the bound node
  ZhArray<ZEROHALFedge> edgeList;
  ZhArray<int32_t> slots;  // hash table of edge index + 1, 0 for an empty slot
  uint64_t slotMask = 0;
};

// Graphs beyond these sizes give the odd-cycle search nothing to work on:
// the search runs one shortest-path pass per node, and a row with k odd
// columns costs k(k-1)/2 weakenings of k - 2 columns each.
constexpr int32_t kZhMaxGraphNodes = 10000;       // unfixed columns
constexpr int64_t kZhMaxPairWork = 100000000;     // Σ over long rows of k(k-1)/2 (k-2)
constexpr int32_t kZhMaxGraphEdges = 1 << 22;

// Builds the graph of the parity system: 0, or 1 when it is beyond the
// size limits (the graph then holds no edges).
int ZEROHALFbuildSepGraph(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                          ZEROHALFsepGraph *graph);

// The index of the edge of nodes p, q (either order) and parity, -1 for none.
int32_t ZEROHALFfindEdge(const ZEROHALFsepGraph &graph, int32_t p, int32_t q, int16_t parity);

// Every edge gives four arcs of the cover: an even edge {k, l} joins 2k to
// 2l and 2k+1 to 2l+1, an odd one 2k to 2l+1 and 2k+1 to 2l, both ways.
// Record r's arcs are arcs[firstArc[r] .. firstArc[r+1]), those of 2k
// before those of 2k+1; within a record by increasing other node, the even
// edge's arc before the odd one's. Lengths are weights x 10000, truncated.
struct ZEROHALFarc {
  int32_t length;
  int32_t head;
};

struct ZEROHALFdoubleCover {
  int32_t records = 0;         // 2 x nodes
  ZhArray<int64_t> firstArc;   // records + 1; the last entry closes the arc ranges
  ZhArray<ZEROHALFarc> arcs;
  ZhArray<int32_t> arcEdge;      // per arc: the edge of the graph it stands for
  ZhArray<int32_t> shortestArc;  // per record: its shortest arc's length (kZhLengthScale for none)
  ZhArray<int32_t> distance;     // per record, from the last shortest-path run
  ZhArray<int32_t> predecessor;  // per record, -1 for none
  ZhArray<int32_t> predecessorEdge;  // per record: the edge from its predecessor
  // The bucket queue and pair bookkeeping of the runs, kept between them.
  ZhArray<int32_t> bucketHead;
  ZhArray<uint64_t> bucketUsed;  // a bit per non-empty bucket
  ZhArray<int32_t> entryRecord;
  ZhArray<int32_t> entryNext;
  ZhArray<int8_t> final;
  ZhArray<int32_t> unpaired;
};

constexpr int32_t kZhLengthScale = 10000;  // arc length units per unit of slack

void ZEROHALFbuildDoubleCover(ZV_context *ctx, const ZEROHALFsepGraph &graph, ZEROHALFdoubleCover *cover);

constexpr int32_t kZhUnreachedDistance = 1073741823;  // 2^30 - 1

// Dijkstra's algorithm from record source over arcs no longer than
// maxArcLength, with a circular array of maxArcLength + 1 buckets: the
// distance and predecessor of every record (the source is its own
// predecessor; an unreached record keeps distance 2^30 - 1 and predecessor
// -1). Only distances below distanceLimit are final: arcs that lead to the
// limit or beyond are not followed, so a record at or beyond it keeps a
// tentative distance at or beyond the limit, or stays unreached. With
// pairsOnly the run ends once no two copies r, r xor 1 of a node other than
// the source's can add up to less than distanceLimit: the distances of every
// pair below it are final, any other pair adds up to at least the limit.
void ZEROHALFshortestPaths(ZV_context *ctx, ZEROHALFdoubleCover *cover, int32_t source, int32_t maxArcLength,
                           int32_t distanceLimit, bool pairsOnly);
