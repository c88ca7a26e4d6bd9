// The record of visited combinations and the prohibition period it steers:
// a combination seen again soon makes the period grow, a long stretch
// without repeats lets it shrink.
#include <algorithm>

#include "cuts/zerohalf_tabu_search.h"

namespace {

constexpr double kGrowth = 1.1;
constexpr double kShrink = 0.9;
constexpr int32_t kMinPeriod = 3;

// The bucket of the members: Σ row², reduced modulo the bucket count.
int32_t bucketOf(int32_t count, const int32_t rows[]) {
  // Different sets can share a key: rows {1, 2} and {0, 1, 2} both sum to 5, since row 0 adds
  // nothing. That is why find also compares the count and the rows.
  uint64_t key = 0;
  for (int32_t k = 0; k < count; ++k) {
    key = (key + static_cast<uint64_t>(rows[k]) * static_cast<uint64_t>(rows[k])) % kZhVisitBuckets;
  }
  return static_cast<int32_t>(key);
}

// The record of the member rows in their bucket, -1 for none.
int32_t find(const ZEROHALFtabuVisits &visits, int32_t bucket, int32_t count, const int32_t rows[]) {
  for (int32_t v = visits.bucketHead[bucket]; v >= 0; v = visits.next[v]) {
    if (visits.memberCount[v] != count) continue;
    const int32_t *stored = visits.members.data() + visits.memberStart[v];
    // The lists are compared position by position, which works because ZEROHALFtabuRecordVisit
    // gathers the rows in ascending order.
    if (std::equal(rows, rows + count, stored)) return v;
  }
  return -1;
}

void append(ZV_context *ctx, ZEROHALFtabuVisits *visits, int32_t bucket, int32_t count, const int32_t rows[],
            int32_t iteration) {
  const int32_t v = visits->count;
  for (ZhArray<int32_t> *a : {&visits->next, &visits->lastSeen, &visits->memberCount}) a->reserve(ctx, v + 1);
  visits->memberStart.reserve(ctx, v + 1);
  visits->members.reserve(ctx, visits->memberEntries + count);
  visits->next[v] = -1;
  visits->lastSeen[v] = iteration;
  visits->memberStart[v] = visits->memberEntries;
  visits->memberCount[v] = count;
  std::copy_n(rows, count, visits->members.data() + visits->memberEntries);
  visits->memberEntries += count;
  visits->count = v + 1;
  // The record goes to the end of its chain, or into the head of an empty bucket. The link may
  // point into next, so it is taken only after the reserve calls, which can move that array.
  int32_t *link = &visits->bucketHead[bucket];
  while (*link >= 0) link = &visits->next[*link];
  *link = v;
}

}  // namespace

void ZEROHALFtabuClearVisits(ZEROHALFtabuVisits *visits) {
  std::fill(visits->bucketHead.data(), visits->bucketHead.data() + visits->bucketHead.size(), -1);
  // Old next links need no reset, because append writes the link of each record it reuses.
  visits->count = 0;
  visits->memberEntries = 0;
}

void ZEROHALFtabuRecordVisit(ZV_context *ctx, int32_t m, int32_t iteration, ZEROHALFtabuVisits *visits,
                             const ZEROHALFtabuState &state, int32_t *period, int32_t *lastChange,
                             int32_t decreaseInterval) {
  ZhArray<int32_t> rows(ctx, state.members);
  int32_t count = 0;
  for (int32_t i = 0; i < m; ++i) {
    if (state.memberFlag[i] != 0) rows[count++] = i;
  }
  const int32_t bucket = bucketOf(count, rows.data());
  const int32_t v = find(*visits, bucket, count, rows.data());
  if (v >= 0) {
    const int32_t gap = iteration - visits->lastSeen[v];
    visits->lastSeen[v] = iteration;
    // With m = 20, a gap of 37 lets the period grow, while 38 falls through to the shrink test
    // below.
    if (gap < 2 * m - 2) {
      const int32_t p = *period;
      // Growth is a tenth but at least one, capped at m - 2: with a large m, 5 becomes 6 and 25
      // becomes 27.
      const double grown = kGrowth * p;
      *period = std::min(grown > p + 1 ? static_cast<int32_t>(grown) : p + 1, m - 2);
      *lastChange = iteration;
      return;
    }
  } else {
    append(ctx, visits, bucket, count, rows.data(), iteration);
  }
  if (iteration - *lastChange > decreaseInterval) {
    const int32_t p = *period;
    // The period drops by a tenth but at least by one, and stops at kMinPeriod: 25 becomes 22, 5
    // becomes 4, 3 stays 3.
    const double shrunk = kShrink * p;
    *period = std::max(p - 1 > shrunk ? static_cast<int32_t>(shrunk) : p - 1, kMinPeriod);
    *lastChange = iteration;
  }
}
