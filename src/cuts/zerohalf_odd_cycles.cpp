// Odd cycles through one node of the separation graph, from one shortest-
// path tree on the double cover and its mirror, and the zero-half cut of a
// cycle. A cycle is kept when it is simple and new; a cut when its
// violation matches the one its weakening promised.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "cuts/zerohalf_odd_cycles.h"

namespace {

constexpr double kMaxCycleWeight = 1.0001;       // a cycle is formed below this weight
constexpr int32_t kCycleDistanceLimit = 10001;  // in length units: no cycle reaches it
constexpr double kViolationAgreement = 1e-4;     // actual against expected violation

// Appends the edges met walking the tree from r back to root, or its mirror
// (which gives s the predecessor of s xor 1, flipped, over the same edge).
void walkBack(const ZEROHALFdoubleCover &cover, bool mirrored, int32_t r, int32_t root, ZEROHALFcycleWork *work,
              int32_t *count) {
  const int32_t flip = mirrored ? 1 : 0;
  for (int32_t s = r; s != root; s = cover.predecessor[s ^ flip] ^ flip) {
    work->path[(*count)++] = cover.predecessorEdge[s ^ flip];
  }
}

bool isSimple(const ZEROHALFsepGraph &graph, int32_t count, const int32_t path[], ZEROHALFcycleWork *work) {
  bool simple = true;
  for (int32_t k = 0; k < count; ++k) {
    const ZEROHALFedge &e = graph.edgeList[path[k]];
    if (++work->nodeUses[e.a] > 2 || ++work->nodeUses[e.b] > 2) simple = false;
  }
  for (int32_t k = 0; k < count; ++k) {
    const ZEROHALFedge &e = graph.edgeList[path[k]];
    work->nodeUses[e.a] = 0;
    work->nodeUses[e.b] = 0;
  }
  return simple;
}

bool isListed(const ZEROHALFcycleList &cycles, int32_t count, const int32_t path[]) {
  for (int32_t c = 0; c < cycles.count; ++c) {
    if (cycles.length[c] != count) continue;
    const int32_t *edges = cycles.edge.data() + cycles.start[c];
    if (std::equal(path, path + count, edges)) return true;
    if (std::equal(path, path + count, std::reverse_iterator<const int32_t *>(edges + count))) return true;
  }
  return false;
}

void append(ZV_context *ctx, ZEROHALFcycleList *cycles, double weight, int32_t count, const int32_t path[]) {
  const int32_t c = cycles->count;
  cycles->weight.reserve(ctx, c + 1);
  cycles->start.reserve(ctx, c + 1);
  cycles->length.reserve(ctx, c + 1);
  cycles->edge.reserve(ctx, cycles->entries + count);
  cycles->weight[c] = weight;
  cycles->start[c] = cycles->entries;
  cycles->length[c] = count;
  std::copy_n(path, count, cycles->edge.data() + cycles->entries);
  cycles->entries += count;
  cycles->count = c + 1;
}

}  // namespace

void ZEROHALFcycleWorkInit(ZV_context *ctx, const ZEROHALFsepGraph &graph, const ZEROHALFparitySystem &system,
                           ZEROHALFcycleWork *work) {
  const int64_t records = 2 * int64_t{graph.nodes};
  work->nodeUses.resize(ctx, graph.nodes);
  work->path.resize(ctx, 2 * records + 2);
  work->rowSeen.resize(ctx, system.rows);
  work->rows.resize(ctx, system.rows);
  ZEROHALFworkRowInit(ctx, system.columns, &work->combined);
}

void ZEROHALFshortestOddCycles(ZV_context *ctx, int32_t a, const ZEROHALFsepGraph &graph, ZEROHALFdoubleCover *cover,
                               ZEROHALFcycleWork *work, ZEROHALFcycleList *cycles) {
  cycles->count = 0;
  cycles->entries = 0;
  ZEROHALFshortestPaths(ctx, cover, 2 * a, kZhLengthScale, kCycleDistanceLimit, true);
  const int32_t *dist = cover->distance.data();  // an unreached record is 2^30 - 1 away
  // The walk from node i's odd copy is the one from its even copy rotated
  // (the tree paths of 2i + 1 and 2i in the other order): the same edges,
  // rows and cut, so only the even copy's walk is formed.
  for (int32_t i = 0; i < graph.nodes; ++i) {
    if (i == a) continue;
    const int32_t r = 2 * i;
    // The mirrored tree gives r the distance of r's other copy.
    const double weight = static_cast<double>(int64_t{dist[r]} + dist[r ^ 1]) / kZhLengthScale;
    if (!(weight < kMaxCycleWeight)) continue;
    int32_t count = 0;
    walkBack(*cover, false, r, 2 * a, work, &count);
    walkBack(*cover, true, r, 2 * a + 1, work, &count);
    if (!isSimple(graph, count, work->path.data(), work)) continue;
    if (isListed(*cycles, count, work->path.data())) continue;
    append(ctx, cycles, weight, count, work->path.data());
  }
}

int ZEROHALFcutFromCycle(ZV_context *ctx, int32_t numEdges, const int32_t edges[], const ZEROHALFsepGraph &graph,
                         const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp, ZEROHALFcycleWork *work,
                         int32_t *numRows, double *violation) {
  int32_t count = 0;
  for (int32_t k = 0; k < numEdges; ++k) {
    const int32_t row = graph.edgeList[edges[k]].row;
    if (row < 0 || work->rowSeen[row] != 0) continue;
    work->rowSeen[row] = 1;
    work->rows[count++] = row;
  }
  for (int32_t k = 0; k < count; ++k) work->rowSeen[work->rows[k]] = 0;
  *numRows = count;
  if (ZEROHALFcombineRows(count, work->rows.data(), 1, system, ilp, &work->combined) == 0) return 0;
  double expected = 0.0;
  if (ZEROHALFfinishCut(ctx, &work->combined, 1, system, ilp, &expected) != 1) return 0;
  *violation = ZEROHALFcutViolation(work->combined, ilp.point);
  return std::fabs(*violation - expected) <= kViolationAgreement ? 1 : 0;
}
