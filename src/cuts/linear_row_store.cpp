// Creation, growth and loading of the linear-row store: rows appended with
// their triplets, blocks made for them (the block array grows by 100 entries
// one slot before it is full), and the copy of all rows into a subproblem's
// linear structure.
#include "cuts/linear_row_store.h"

#include <algorithm>

#include "context/alloc.h"
#include "linalg/cut_hash.h"

namespace {

constexpr uint64_t kNoHashKey = ~uint64_t{0};

void allocBlocks(MINLPlincons *store, int32_t capacity) {
  void *block = store->blocks;
  allocBytes(store->context, &block, sizeof(LINCONSblock) * static_cast<uint64_t>(capacity));
  store->blocks = static_cast<LINCONSblock *>(block);
  store->blockCapacity = capacity;
}

}  // namespace

MINLPlincons *LINCONScreate(int32_t n, int32_t m, ZV_context *ctx) {
  void *record = nullptr;
  allocBytes(ctx, &record, sizeof(MINLPlincons));
  auto *store = static_cast<MINLPlincons *>(record);
  store->context = ctx;
  store->n = n;
  store->m = m;
  store->head = -1;
  store->blockGrowth = kLinconsBlockStep;
  try {
    allocBlocks(store, kLinconsBlockStep);
  } catch (...) {
    freeBytes(&record);
    throw;
  }
  return store;
}

void LINCONSfree(MINLPlincons *store) {
  if (store == nullptr) return;
  for (double **p : {&store->rowLo, &store->rowUp, &store->coef}) freeDoubles(p);
  for (int32_t **p : {&store->rowIndex, &store->colIndex}) freeInts(p);
  void *blocks = store->blocks;
  freeBytes(&blocks);
  void *record = store;
  freeBytes(&record);
}

void LINCONSappendRows(int32_t count, const double lo[], const double up[], int64_t nnz, const int32_t rows[],
                       const int32_t cols[], const double coefs[], MINLPlincons *store) {
  ZV_context *zc = store->context;
  const int32_t first = store->numRows;
  const int64_t start = store->numNonzeros;
  if (count > 0) {
    const uint64_t rowsAfter = static_cast<uint64_t>(first) + static_cast<uint64_t>(count);
    allocDoubles(zc, &store->rowLo, rowsAfter);
    allocDoubles(zc, &store->rowUp, rowsAfter);
    std::copy_n(lo, count, store->rowLo + first);
    std::copy_n(up, count, store->rowUp + first);
    store->numRows = first + count;
  }
  if (nnz > 0) {
    const uint64_t entriesAfter = static_cast<uint64_t>(start + nnz);
    allocInts(zc, &store->rowIndex, entriesAfter);
    allocInts(zc, &store->colIndex, entriesAfter);
    allocDoubles(zc, &store->coef, entriesAfter);
    for (int64_t k = 0; k < nnz; ++k) store->rowIndex[start + k] = first + rows[k];
    std::copy_n(cols, nnz, store->colIndex + start);
    std::copy_n(coefs, nnz, store->coef + start);
    store->numNonzeros = start + nnz;
  }
}

int32_t LINCONSnewBlock(MINLPlincons *store, int32_t family, int32_t nnz) {
  const int32_t id = store->numRemoved + store->numActive;
  if (id >= store->blockCapacity - 1) allocBlocks(store, store->blockCapacity + store->blockGrowth);
  LINCONSblock &block = store->blocks[id];
  block.firstRow = store->numRows;
  block.rowIndexStart = store->numNonzeros;
  block.colIndexStart = store->numNonzeros;
  block.coefStart = store->numNonzeros;
  block.nnz = nnz;
  block.family = family;
  block.removed = 0;
  block.next = store->head;
  block.id = id;
  block.hashKey = kNoHashKey;
  store->head = id;
  store->numActive += 1;
  return id;
}

void LINCONSsetBlockHashKey(MINLPlincons *store, int32_t id, int32_t nnz, const int32_t cols[], const double coefs[]) {
  store->blocks[id].hashKey = static_cast<uint64_t>(hashCutData(nnz, cols, coefs));
}

void LINCONSloadStructure(const MINLPlincons *store, int32_t rowOffset, int64_t nzOffset, int32_t cType[],
                          double cLo[], double cUp[], int32_t jacRow[], int32_t jacCol[]) {
  for (int32_t i = 0; i < store->numRows; ++i) {
    cLo[rowOffset + i] = store->rowLo[i];
    cUp[rowOffset + i] = store->rowUp[i];
    cType[rowOffset + i] = 1;
  }
  for (int64_t k = 0; k < store->numNonzeros; ++k) {
    jacRow[nzOffset + k] = rowOffset + store->rowIndex[k];
    jacCol[nzOffset + k] = store->colIndex[k];
  }
}

void LINCONSloadCoefs(const MINLPlincons *store, int64_t nzOffset, double dst[]) {
  if (store->numNonzeros > 0) std::copy_n(store->coef, store->numNonzeros, dst + nzOffset);
}
