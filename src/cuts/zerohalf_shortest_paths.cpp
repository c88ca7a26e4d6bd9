// Dijkstra's algorithm on the double cover with integer arc lengths: a
// circular array of buckets, one per distance of the window [d, d + maximum
// arc length] that the tentative distances occupy; a record is pushed again
// when its distance falls, and entries whose distance has fallen since are
// skipped when popped. Fills the distance and predecessor of every record;
// arcs that cannot lead below the distance limit are not followed.
#include <algorithm>

#include "cuts/zerohalf_graph.h"

namespace {

constexpr int64_t kRelaxBlock = 64;  // arcs relaxed per branch-free pass

// The copies of nodes other than the source's that are final while their
// other copy is not, in the order they became final (so by distance).
class UnpairedRecords {
 public:
  UnpairedRecords(ZV_context *ctx, ZEROHALFdoubleCover *cover, int32_t source) : cover_(cover), source_(source) {
    cover->final.reserve(ctx, cover->records);
    cover->unpaired.reserve(ctx, cover->records);
    std::fill(cover->final.data(), cover->final.data() + cover->records, 0);
  }
  void markFinal(int32_t r) {
    cover_->final[r] = 1;
    if (cover_->final[r ^ 1] == 0 && (r ^ source_) > 1) cover_->unpaired[size_++] = r;
  }
  // The smallest distance of an unpaired record, limit when there is none.
  int64_t nearest(int32_t limit) {
    while (front_ < size_ && cover_->final[cover_->unpaired[front_] ^ 1] != 0) ++front_;
    return front_ < size_ ? cover_->distance[cover_->unpaired[front_]] : limit;
  }

 private:
  ZEROHALFdoubleCover *cover_;
  int32_t source_;
  int32_t size_ = 0;
  int32_t front_ = 0;
};

// The circular buckets: lists of queue entries, and a bit per non-empty
// bucket so that the scan for the next one skips 64 at a time. The cover
// keeps them empty between runs, so a run clears only what it used.
class Buckets {
 public:
  Buckets(ZV_context *ctx, ZEROHALFdoubleCover *cover, int32_t count) : words_((count + 63) / 64) {
    const bool fresh = cover->bucketHead.size() < count;
    cover->bucketHead.reserve(ctx, count);
    cover->bucketUsed.reserve(ctx, words_);
    cover->entryRecord.reserve(ctx, cover->arcs.size() + 1);  // one push per fall of a distance
    cover->entryNext.reserve(ctx, cover->arcs.size() + 1);
    head_ = cover->bucketHead.data();
    used_ = cover->bucketUsed.data();
    record_ = cover->entryRecord.data();
    next_ = cover->entryNext.data();
    if (fresh) {
      std::fill(head_, head_ + cover->bucketHead.size(), -1);
      std::fill(used_, used_ + cover->bucketUsed.size(), 0);
    }
  }
  ~Buckets() {
    for (int32_t w = 0; w < words_; ++w) {
      for (uint64_t bits = used_[w]; bits != 0; bits &= bits - 1) head_[(w << 6) + __builtin_ctzll(bits)] = -1;
      used_[w] = 0;
    }
  }
  Buckets(const Buckets &) = delete;
  Buckets &operator=(const Buckets &) = delete;
  void push(int32_t b, int32_t r) {
    record_[entries_] = r;
    next_[entries_] = head_[b];
    head_[b] = entries_++;
    used_[b >> 6] |= uint64_t{1} << (b & 63);
  }
  // The first non-empty bucket at or after b in circular order (one must be).
  int32_t next(int32_t b) const {
    int32_t w = b >> 6;
    uint64_t bits = used_[w] & (~uint64_t{0} << (b & 63));
    while (bits == 0) {
      w = w + 1 == words_ ? 0 : w + 1;
      bits = used_[w];
    }
    return (w << 6) + __builtin_ctzll(bits);
  }
  int32_t pop(int32_t b) {
    const int32_t e = head_[b];
    head_[b] = next_[e];
    if (head_[b] < 0) used_[b >> 6] &= ~(uint64_t{1} << (b & 63));
    return record_[e];
  }

 private:
  int32_t words_;
  int32_t *head_ = nullptr;
  uint64_t *used_ = nullptr;
  int32_t *record_ = nullptr;
  int32_t *next_ = nullptr;
  int32_t entries_ = 0;
};

}  // namespace

void ZEROHALFshortestPaths(ZV_context *ctx, ZEROHALFdoubleCover *cover, int32_t source, int32_t maxArcLength,
                           int32_t distanceLimit, bool pairsOnly) {
  const int32_t records = cover->records;
  int32_t *distance = cover->distance.data();
  int32_t *predecessor = cover->predecessor.data();
  int32_t *predecessorEdge = cover->predecessorEdge.data();
  const ZEROHALFarc *arcs = cover->arcs.data();
  const int32_t *arcEdge = cover->arcEdge.data();
  const int64_t *firstArc = cover->firstArc.data();
  const int32_t *shortestArc = cover->shortestArc.data();
  // Distances start at the limit, so one test rejects arcs that do not
  // improve a record and arcs that do not lead below the limit.
  const int32_t start = std::min(distanceLimit, kZhUnreachedDistance);
  std::fill(distance, distance + records, start);
  std::fill(predecessor, predecessor + records, -1);
  const int32_t count = maxArcLength + 1;
  Buckets buckets(ctx, cover, count);
  UnpairedRecords unpaired(ctx, cover, source);
  distance[source] = 0;
  predecessor[source] = source;
  buckets.push(0, source);
  int64_t pending = 1;
  int32_t d = 0;
  int32_t b = 0;
  while (pending > 0) {
    const int32_t found = buckets.next(b);
    d += found >= b ? found - b : found + count - b;
    b = found;
    const int32_t r = buckets.pop(b);
    --pending;
    if (distance[r] != d) continue;  // its distance has fallen since
    if (pairsOnly) {
      if (2 * int64_t{d} >= distanceLimit && d + unpaired.nearest(distanceLimit) >= distanceLimit) break;
      unpaired.markFinal(r);
    }
    if (int64_t{d} + shortestArc[r] >= start) continue;
    const int64_t first = firstArc[r];
    const int64_t end = firstArc[r + 1];
    for (int64_t block = first; block < end; block += kRelaxBlock) {
      // The improving arcs of a block are gathered without branches first.
      int64_t improving[kRelaxBlock];
      int32_t found = 0;
      const int64_t stop = std::min(end, block + kRelaxBlock);
      for (int64_t p = block; p < stop; ++p) {
        const ZEROHALFarc arc = arcs[p];
        const int32_t candidate = d + arc.length;
        const int32_t old = distance[arc.head];
        const bool better = candidate < old;
        distance[arc.head] = better ? candidate : old;
        improving[found] = p;
        found += better ? 1 : 0;
      }
      for (int32_t k = 0; k < found; ++k) {
        const int64_t p = improving[k];
        const ZEROHALFarc arc = arcs[p];
        predecessor[arc.head] = r;
        predecessorEdge[arc.head] = arcEdge[p];
        const int32_t target = b + arc.length;
        buckets.push(target >= count ? target - count : target, arc.head);
        ++pending;
      }
    }
  }
  if (start != kZhUnreachedDistance) {
    for (int32_t r = 0; r < records; ++r) {
      if (predecessor[r] < 0) distance[r] = kZhUnreachedDistance;
    }
  }
}
