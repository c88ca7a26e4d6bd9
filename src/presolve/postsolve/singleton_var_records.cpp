/*
 * Manages the growth, filling and release of the singleton-variable and doubleton record vectors.
 * Appending a singleton record reserves a slot, stores the record and then commits it together
 * with its operation, so the count covers committed records only. Freeing relies on that count,
 * because each singleton record owns the arrays of its row; doubleton records own nothing and go
 * with their block.
 */
#include "presolve/postsolve/singleton_var_records.h"

#include <algorithm>

#include "context/alloc.h"
#include "output/message.h"

namespace {

const char *const kSingletonResize = "      ->Resizing sing var vector: %d -> %d\n";
const char *const kDoubletonResize = "      ->Resizing doubleton struct vector: %d -> %d\n";

void resizeVector(ZV_context *zc, PresolveRecordVector *v, int32_t capacity, const char *format) {
  // The request is raised to the count and to 1, so no record is cut off: asking for 0 with 3
  // records held gives 3.
  capacity = std::max({capacity, v->count, 1});
  if (zc->options.presolve_dbg >= 2) logMessage(zc, format, v->capacity, capacity);
  allocBytes(zc, &v->items, static_cast<uint64_t>(v->itemBytes) * static_cast<uint64_t>(capacity));
  v->capacity = capacity;
}

}  // namespace

SingletonVarRecord *reserveSingletonVarRecord(ZV_context *zc, PresolveData *pd) {
  return static_cast<SingletonVarRecord *>(
      reserveRecord(zc, pd, RECORDS_SINGLETON_VAR, std::min(zc->app_n, zc->app_m), kSingletonResize));
}

int appendSingletonVarRecord(ZV_context *zc, PresolveData *pd, const SingletonVarRecord &rec, int32_t opType) {
  SingletonVarRecord *slot = reserveSingletonVarRecord(zc, pd);
  *slot = rec;
  const int rc = commitRecord(pd, RECORDS_SINGLETON_VAR, opType);
  // The uncommitted slot lies beyond the count, where freeSingletonVarRecords does not look, so
  // its row must be released here.
  if (rc != 0) freeSparseRow(&slot->row);
  return rc;
}

void resizeSingletonVarRecords(ZV_context *zc, PresolveData *pd, int32_t capacity) {
  resizeVector(zc, &pd->records[RECORDS_SINGLETON_VAR], capacity, kSingletonResize);
}

void resizeDoubletonRecords(ZV_context *zc, PresolveData *pd, int32_t capacity) {
  resizeVector(zc, &pd->records[RECORDS_DOUBLETON], capacity, kDoubletonResize);
}

void freeSingletonVarRecords(PresolveRecordVector *records) {
  if (records->items != nullptr) {
    auto *recs = static_cast<SingletonVarRecord *>(records->items);
    // The row pointers live inside the block, so the rows go first.
    for (int32_t k = 0; k < records->count; ++k) freeSparseRow(&recs[k].row);
  }
  freeBytes(&records->items);
  records->count = records->capacity = 0;
}

void freeDoubletonRecords(PresolveRecordVector *records) {
  freeBytes(&records->items);
  records->count = records->capacity = 0;
}

// For a vector whose records were copied together with their row pointers. Without this step both
// vectors would free the same arrays. The shared arrays are only read, since the source vector
// still owns them.
void copySingletonVarRows(ZV_context *zc, PresolveRecordVector *to) {
  if (to->items == nullptr) return;
  auto *recs = static_cast<SingletonVarRecord *>(to->items);
  for (int32_t k = 0; k < to->count; ++k) {
    const SparseRow shared = recs[k].row;
    SparseRow own = newSparseRow(zc, shared.count);
    std::copy(shared.indices, shared.indices + own.count, own.indices);
    std::copy(shared.values, shared.values + own.count, own.values);
    recs[k].row = own;
  }
}
