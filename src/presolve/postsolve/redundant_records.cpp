/*
 * Keeps the presolve data's vector of redundant-constraint records allocated, resized and freed.
 */
#include "presolve/postsolve/redundant_records.h"

#include <algorithm>

#include "context/alloc.h"
#include "output/message.h"

void resizeRedundantRecords(ZV_context *zc, PresolveData *pd, int32_t capacity) {
  PresolveRecordVector &v = pd->records[RECORDS_REDUNDANT];
  const int32_t old = v.items == nullptr ? 0 : v.capacity;
  if (capacity > 0 && zc->options.presolve_dbg >= 2) {
    logMessage(zc, "      ->Resizing redundant con struct vector: %d -> %d\n", old, capacity);
  }
  if (v.items == nullptr) v.count = 0;
  v.itemBytes = sizeof(RedundantConRecord);
  // Capacity 0 still requests room for one record, although 0 is what gets stored as the capacity.
  allocBytes(zc, &v.items, sizeof(RedundantConRecord) * static_cast<uint64_t>(std::max(capacity, 1)));
  v.capacity = capacity;
  // Shrinking drops the records past the end: 5 records resized to 3 leave a count of 3.
  v.count = std::min(v.count, capacity);
}

void freeRedundantRecords(PresolveRecordVector *records) {
  if (records == nullptr) return;
  freeBytes(&records->items);
  records->count = records->capacity = 0;
}
