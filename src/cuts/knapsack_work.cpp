// Making, freeing and lending the tree knapsack separator's work area.
#include "cuts/knapsack_work.h"

#include <array>
#include <new>

#include "context/alloc.h"

namespace {

// newWork allocates and freeWork releases through these two lists, so an array member added to the
// record must be entered in one of them; items has its own type and is handled separately in both.
std::array<int32_t **, 8> intArrays(CUTSknapsackWork *w) {
  return {&w->rowCols, &w->itemVars, &w->itemFlags, &w->buildStatus, &w->buildFlags, &w->members, &w->candidates,
          &w->marks};
}
std::array<double **, 5> doubleArrays(CUTSknapsackWork *w) {
  return {&w->rowCoefs, &w->itemWeights, &w->buildWeights, &w->coefs, &w->alphas};
}

void freeWork(CUTSknapsackWork **area) {
  CUTSknapsackWork *w = *area;
  if (w == nullptr) return;
  for (int32_t **p : intArrays(w)) freeInts(p);
  for (double **p : doubleArrays(w)) freeDoubles(p);
  void *items = w->items;
  freeBytes(&items);
  // The record was built by placement new in raw bytes, so its destructor is run by hand before
  // the bytes go back.
  w->~CUTSknapsackWork();
  void *record = w;
  freeBytes(&record);
  *area = nullptr;
}

// A new area for n variables from zc's allocators; nothing is left behind
// when one of them fails.
CUTSknapsackWork *newWork(ZV_context *zc, int32_t n) {
  void *record = nullptr;
  allocBytes(zc, &record, sizeof(CUTSknapsackWork));
  // The empty parentheses zero the pointers, so after a failed allocation freeWork finds null for
  // every array not yet made.
  CUTSknapsackWork *w = new (record) CUTSknapsackWork();
  try {
    const uint64_t len = static_cast<uint64_t>(n > 0 ? n : 0) + 1;
    for (int32_t **p : intArrays(w)) allocInts(zc, p, len);
    for (double **p : doubleArrays(w)) allocDoubles(zc, p, len);
    void *items = nullptr;
    allocBytes(zc, &items, sizeof(KnapsackItem) * len);
    w->items = static_cast<KnapsackItem *>(items);
  } catch (...) {
    freeWork(&w);
    throw;
  }
  w->n = n;
  return w;
}

}  // namespace

void CUTSallocTreeKnapsackWork(ZV_context *ctx) {
  // Freeing first also clears the pointer, so ctx holds no stale area if newWork throws.
  CUTSfreeTreeKnapsackWork(ctx);
  ctx->knapsackWork = newWork(ctx, ctx->app_n);
}

void CUTSfreeTreeKnapsackWork(ZV_context *ctx) { freeWork(&ctx->knapsackWork); }

KnapsackWorkLease::KnapsackWorkLease(ZV_context *ctx, ZV_context *sub, int32_t n) {
  CUTSknapsackWork *shared = ctx->knapsackWork;
  // The size test comes before the exchange, so an area that is too small is never marked busy.
  // The exchange returns the old flag: of two separations arriving together, only one sees false
  // and gets the area.
  if (shared != nullptr && shared->n >= n && !shared->busy.exchange(true)) {
    work_ = shared;
    return;
  }
  work_ = newWork(sub, n);
  owned_ = true;
}

KnapsackWorkLease::~KnapsackWorkLease() {
  if (owned_) {
    freeWork(&work_);
  } else {
    work_->busy.store(false);
  }
}
