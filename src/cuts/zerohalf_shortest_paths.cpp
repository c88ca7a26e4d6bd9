// Dijkstra's algorithm on the double cover with two-level buckets: a low
// level of unit-width buckets over a window of distances and a circular
// high level of wide buckets beyond it; each bucket is a circular doubly
// linked list, appended at the end and scanned from the front. Fills the
// distance and predecessor of every record.
#include <algorithm>

#include "cuts/zerohalf_graph.h"

namespace {

class BucketQueue {
 public:
  BucketQueue(ZV_context *ctx, ZEROHALFcoverRecord *records, int32_t maxArcLength) : rec_(records) {
    int32_t d = 1;
    while ((int64_t{1} << d) < maxArcLength) ++d;
    shift_ = std::max(d / 2 - 1, 4);
    lowCount_ = 1 << shift_;
    highCount_ = maxArcLength / lowCount_ + 3;
    heads_.resize(ctx, lowCount_ + highCount_);
    for (int32_t b = 0; b < lowCount_ + highCount_; ++b) heads_[b] = -1;
  }

  // Queues r at its distance, moving it from another bucket; a record
  // already in the right bucket stays where it is.
  void place(int32_t r) {
    const int32_t b = bucketOf(rec_[r].distance);
    if (rec_[r].bucket == b) return;
    if (rec_[r].bucket >= 0) unlink(r);
    append(b, r);
  }

  // The next record to scan (the front of the first non-empty low bucket,
  // refilling the low level from the high one when it runs empty), or -1.
  int32_t pop() {
    for (;;) {
      while (cursor_ < lowCount_ && heads_[cursor_] < 0) ++cursor_;
      if (cursor_ < lowCount_) {
        const int32_t r = heads_[cursor_];
        unlink(r);
        return r;
      }
      if (!refill()) return -1;
    }
  }

 private:
  int32_t highOf(int64_t distance) const { return lowCount_ + static_cast<int32_t>((distance >> shift_) % highCount_); }
  int32_t bucketOf(int32_t distance) const {
    const int64_t offset = int64_t{distance} - base_;
    return offset < lowCount_ ? static_cast<int32_t>(offset) : highOf(distance);
  }

  void append(int32_t b, int32_t r) {
    rec_[r].bucket = b;
    const int32_t head = heads_[b];
    if (head < 0) {
      heads_[b] = r;
      rec_[r].next = rec_[r].prev = r;
      return;
    }
    const int32_t tail = rec_[head].prev;
    rec_[r].prev = tail;
    rec_[r].next = head;
    rec_[tail].next = r;
    rec_[head].prev = r;
  }

  void unlink(int32_t r) {
    const int32_t b = rec_[r].bucket;
    if (rec_[r].next == r) {
      heads_[b] = -1;
    } else {
      rec_[rec_[r].prev].next = rec_[r].next;
      rec_[rec_[r].next].prev = rec_[r].prev;
      if (heads_[b] == r) heads_[b] = rec_[r].next;
    }
    rec_[r].bucket = -1;
  }

  // Makes the next non-empty high bucket, in circular order after the
  // current window, the low level; false when every bucket is empty.
  bool refill() {
    const int32_t current = highOf(base_) - lowCount_;
    for (int32_t step = 1; step <= highCount_; ++step) {
      const int32_t h = lowCount_ + (current + step) % highCount_;
      if (heads_[h] < 0) continue;
      base_ = (int64_t{rec_[heads_[h]].distance} >> shift_) << shift_;
      cursor_ = 0;
      while (heads_[h] >= 0) {
        const int32_t r = heads_[h];
        unlink(r);
        append(static_cast<int32_t>(rec_[r].distance - base_), r);
      }
      return true;
    }
    return false;
  }

  ZEROHALFcoverRecord *rec_;
  int32_t shift_ = 0;
  int32_t lowCount_ = 0;
  int32_t highCount_ = 0;
  int64_t base_ = 0;  // distance of the first low bucket, a multiple of lowCount_
  int32_t cursor_ = 0;
  ZhArray<int32_t> heads_;
};

}  // namespace

void ZEROHALFshortestPaths(ZV_context *ctx, ZEROHALFdoubleCover *cover, int32_t source, int32_t maxArcLength,
                           int32_t distanceLimit) {
  ZEROHALFcoverRecord *rec = cover->record.data();
  for (int32_t r = 0; r < cover->records; ++r) {
    rec[r].distance = kZhUnreachedDistance;
    rec[r].predecessor = -1;
    rec[r].bucket = -1;
  }
  BucketQueue queue(ctx, rec, maxArcLength);
  rec[source].distance = 0;
  rec[source].predecessor = source;
  queue.place(source);
  for (int32_t r = queue.pop(); r >= 0; r = queue.pop()) {
    const int32_t d = rec[r].distance;
    if (d >= distanceLimit) break;
    for (int64_t p = rec[r].firstArc; p < rec[r + 1].firstArc; ++p) {
      const ZEROHALFarc &arc = cover->arcs[p];
      const int32_t candidate = d + arc.length;
      if (candidate >= rec[arc.head].distance) continue;
      rec[arc.head].distance = candidate;
      rec[arc.head].predecessor = r;
      queue.place(arc.head);
    }
  }
}
