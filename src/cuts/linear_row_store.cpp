// Creation, growth and loading of the linear-row store: rows appended with
// their triplets or put in place of the stored ones, and the copy of all
// rows, or of one block's row, into a subproblem's linear structure.
#include "cuts/linear_row_store.h"

#include <algorithm>

#include "context/alloc.h"

// Makes the record, then its first block slots. The context and the growth step are set before
// LINCONSreserveBlock because that call works from them.
MINLPlincons *LINCONScreate(int32_t n, int32_t m, ZV_context *ctx) {
  void *record = nullptr;
  allocBytes(ctx, &record, sizeof(MINLPlincons));
  auto *store = static_cast<MINLPlincons *>(record);
  store->context = ctx;
  store->n = n;
  store->m = m;
  // Block ids start at 0, so an empty list needs -1 as its head.
  store->head = -1;
  store->blockGrowth = kLinconsBlockStep;
  try {
    LINCONSreserveBlock(store);
  } catch (...) {
    // When the block array cannot be made, the record is released and the exception passed on, so
    // the caller never holds a half-built store.
    freeBytes(&record);
    throw;
  }
  return store;
}

void LINCONSfree(MINLPlincons *store) {
  if (store == nullptr) return;
  for (double **p : {&store->rowLo, &store->rowUp, &store->coef}) freeDoubles(p);
  for (int32_t **p : {&store->rowIndex, &store->colIndex}) freeInts(p);
  // freeBytes takes the address of a void pointer, which a typed pointer's address does not
  // convert to, hence the local copies. The record goes last because the array pointers live in
  // it.
  void *blocks = store->blocks;
  freeBytes(&blocks);
  void *record = store;
  freeBytes(&record);
}

namespace {

constexpr int32_t kLinearRow = 1;

// Stored row i as linear constraint slot.
void loadRowBounds(const MINLPlincons *store, int64_t i, int64_t slot, int32_t cType[], double cLo[], double cUp[]) {
  cLo[slot] = store->rowLo[i];
  cUp[slot] = store->rowUp[i];
  cType[slot] = kLinearRow;
}

}  // namespace

// Rows and nonzeros grow independently, so either part may be empty. No block is made here; a
// caller that wants one for the row makes it separately.
void LINCONSappendRows(int32_t count, const double lo[], const double up[], int64_t nnz, const int32_t rows[],
                       const int32_t cols[], const double coefs[], MINLPlincons *store) {
  ZV_context *zc = store->context;
  const int32_t first = store->numRows;
  const int64_t start = store->numNonzeros;
  if (count > 0) {
    // The arrays are sized for old and new rows together, yet only the tail from first on is
    // written: the earlier entries have to survive the growth.
    const uint64_t rowsAfter = static_cast<uint64_t>(first) + static_cast<uint64_t>(count);
    allocDoubles(zc, &store->rowLo, rowsAfter);
    allocDoubles(zc, &store->rowUp, rowsAfter);
    std::copy_n(lo, count, store->rowLo + first);
    std::copy_n(up, count, store->rowUp + first);
    // The count moves only after both bound arrays are filled, so an allocation that throws above
    // leaves it unchanged.
    store->numRows = first + count;
  }
  if (nnz > 0) {
    const uint64_t entriesAfter = static_cast<uint64_t>(start + nnz);
    allocInts(zc, &store->rowIndex, entriesAfter);
    allocInts(zc, &store->colIndex, entriesAfter);
    allocDoubles(zc, &store->coef, entriesAfter);
    // Turns row numbers local to this call into store rows: with 3 rows already stored, rows[k] =
    // 1 becomes row 4.
    for (int64_t k = 0; k < nnz; ++k) store->rowIndex[start + k] = first + rows[k];
    std::copy_n(cols, nnz, store->colIndex + start);
    std::copy_n(coefs, nnz, store->coef + start);
    store->numNonzeros = start + nnz;
  }
}

// The caller's arrays need numRows slots from rowOffset and numNonzeros entries from nzOffset.
// With rowOffset 10, stored row 2 becomes constraint 12.
void LINCONSloadStructure(const MINLPlincons *store, int32_t rowOffset, int64_t nzOffset, int32_t cType[],
                          double cLo[], double cUp[], int32_t jacRow[], int32_t jacCol[]) {
  for (int32_t i = 0; i < store->numRows; ++i) loadRowBounds(store, i, rowOffset + i, cType, cLo, cUp);
  for (int64_t k = 0; k < store->numNonzeros; ++k) {
    jacRow[nzOffset + k] = rowOffset + store->rowIndex[k];
    jacCol[nzOffset + k] = store->colIndex[k];
  }
}

// Values go out in the same order as the entries of LINCONSloadStructure, so both calls need the
// same nzOffset to match up.
void LINCONSloadCoefs(const MINLPlincons *store, int64_t nzOffset, double dst[]) {
  if (store->numNonzeros > 0) std::copy_n(store->coef, store->numNonzeros, dst + nzOffset);
}

void LINCONSloadBlock(MINLPlincons *store, int32_t id, int32_t slot, int64_t nzOffset, int32_t cType[], double cLo[],
                      double cUp[], int32_t jacRow[], int32_t jacCol[]) {
  const LINCONSblock &block = store->blocks[id];
  // A block whose first row lies at or past numRows has no row; the slot's bounds and type are
  // then left as they were.
  if (block.firstRow < store->numRows) loadRowBounds(store, block.firstRow, slot, cType, cLo, cUp);
  // An empty block carries nnz -1, so this loop does not run for it.
  for (int32_t k = 0; k < block.nnz; ++k) {
    jacRow[nzOffset + k] = slot;
    jacCol[nzOffset + k] = store->colIndex[block.colIndexStart + k];
  }
  LINCONSremoveBlockOfRow(store, block.firstRow);
}

// Finds the block by id and not through the list, so its being listed or removed makes no
// difference here.
void LINCONSloadBlockCoefs(const MINLPlincons *store, int32_t id, int64_t nzOffset, double dst[]) {
  const LINCONSblock &block = store->blocks[id];
  if (block.nnz > 0) std::copy_n(store->coef + block.coefStart, block.nnz, dst + nzOffset);
}

void LINCONSsetRows(int32_t count, int32_t rowShift, const double lo[], const double up[], int64_t nnz,
                    const int32_t rows[], const int32_t cols[], const double coefs[], MINLPlincons *store) {
  // Appending adds the current row count to every row number and the loop then takes rowShift off:
  // in an empty store with rowShift 5, rows[k] = 7 ends as row 2, as in the replacing path below.
  if (store->rowLo == nullptr) {
    const int64_t start = store->numNonzeros;
    LINCONSappendRows(count, lo, up, nnz, rows, cols, coefs, store);
    for (int64_t k = start; k < store->numNonzeros; ++k) store->rowIndex[k] -= rowShift;
    return;
  }
  ZV_context *zc = store->context;
  // Arrays grow only when the new set is larger than the stored one; a smaller set reuses the
  // front of them. Blocks keep their old row and offsets, which must still fit the new layout if
  // they are to be used.
  if (count > store->numRows) {
    allocDoubles(zc, &store->rowLo, static_cast<uint64_t>(count));
    allocDoubles(zc, &store->rowUp, static_cast<uint64_t>(count));
  }
  if (nnz > store->numNonzeros) {
    allocInts(zc, &store->rowIndex, static_cast<uint64_t>(nnz));
    allocInts(zc, &store->colIndex, static_cast<uint64_t>(nnz));
    allocDoubles(zc, &store->coef, static_cast<uint64_t>(nnz));
  }
  if (count > 0) {
    std::copy_n(lo, count, store->rowLo);
    std::copy_n(up, count, store->rowUp);
  }
  for (int64_t k = 0; k < nnz; ++k) store->rowIndex[k] = rows[k] - rowShift;
  if (nnz > 0) {
    std::copy_n(cols, nnz, store->colIndex);
    std::copy_n(coefs, nnz, store->coef);
  }
  // A negative count or nnz copies nothing above and is stored as 0.
  store->numRows = std::max(count, 0);
  store->numNonzeros = std::max<int64_t>(nnz, 0);
}
