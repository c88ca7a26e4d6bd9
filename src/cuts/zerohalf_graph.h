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
// edge's arc before the odd one's. Lengths are weights × 10000, truncated.
struct ZEROHALFarc {
  int32_t length;
  int32_t head;
};

struct ZEROHALFcoverRecord {
  int64_t firstArc;
  int32_t distance;
  int32_t predecessor;  // -1 for none
  int32_t next;         // bucket links
  int32_t prev;
  int32_t bucket;  // -1 when not queued
};

struct ZEROHALFdoubleCover {
  int32_t records = 0;            // 2 × nodes
  ZhArray<ZEROHALFcoverRecord> record;  // records + 1; the last one closes the arc ranges
  ZhArray<ZEROHALFarc> arcs;
};

constexpr int32_t kZhLengthScale = 10000;  // arc length units per unit of slack

void ZEROHALFbuildDoubleCover(ZV_context *ctx, const ZEROHALFsepGraph &graph, ZEROHALFdoubleCover *cover);

constexpr int32_t kZhUnreachedDistance = 1073741823;  // 2^30 - 1

// Dijkstra's algorithm with two-level buckets from record source over arcs
// no longer than maxArcLength: the distance and predecessor of every record
// (the source is its own predecessor; an unreached record keeps distance
// 2^30 - 1 and predecessor -1). Records are scanned while their distance is
// below distanceLimit; a record at or beyond it may keep a tentative
// distance (also at or beyond the limit).
void ZEROHALFshortestPaths(ZV_context *ctx, ZEROHALFdoubleCover *cover, int32_t source, int32_t maxArcLength,
                           int32_t distanceLimit);
