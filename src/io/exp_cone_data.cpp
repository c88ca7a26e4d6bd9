/*
 * Builds, clones and releases the record of exponential cones, one zero-filled block that owns
 * three parallel arrays of count entries. Creating and copying share one allocation path, and the
 * release routine also clears up a creation that failed halfway.
 */
#include "io/exp_cone_data.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "context/alloc.h"

ExpConeData *newExpConeRecord(ZV_context *zc, int32_t count) {
  void *raw = nullptr;
  allocBytes(zc, &raw, sizeof(ExpConeData));
  auto *record = static_cast<ExpConeData *>(raw);
  if (count <= 0) return record;
  try {
    for (int32_t **array : {&record->cons, &record->firstVars, &record->dualFlags}) {
      allocInts(zc, array, static_cast<uint64_t>(count));
    }
  } catch (...) {
    freeExpConeRecord(record);
    throw;
  }
  // Set only once all three arrays exist, so a positive count implies arrays of that length.
  record->count = count;
  return record;
}

ExpConeData *copyExpConeRecord(ZV_context *zc, const ExpConeData *from) {
  if (from == nullptr) return nullptr;
  ExpConeData *to = newExpConeRecord(zc, from->count);
  const size_t bytes = sizeof(int32_t) * static_cast<size_t>(to->count);
  if (bytes > 0) {
    std::memcpy(to->cons, from->cons, bytes);
    std::memcpy(to->firstVars, from->firstVars, bytes);
    std::memcpy(to->dualFlags, from->dualFlags, bytes);
  }
  return to;
}

void freeExpConeRecord(ExpConeData *record) {
  if (record == nullptr) return;
  freeInts(&record->cons);
  freeInts(&record->firstVars);
  freeInts(&record->dualFlags);
  std::free(record);
}
