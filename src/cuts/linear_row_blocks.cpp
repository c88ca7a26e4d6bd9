// The block list of the linear-row store: one block per derived row, made
// the head of a list that runs from the newest block to the oldest. The
// block array grows by blockGrowth entries one slot before it is full;
// removal unlinks a block and marks it, leaving its row in place, so ids are
// never reused.
#include "context/alloc.h"
#include "cuts/linear_row_store.h"
#include "linalg/cut_hash.h"

namespace {

constexpr uint64_t kNoHashKey = ~uint64_t{0};
constexpr int32_t kNoBlock = -1;
constexpr int32_t kEmptyBlockNnz = -1;
constexpr int32_t kNoFamily = 0;

}  // namespace

void LINCONSreserveBlock(MINLPlincons *store) {
  if (store->numRemoved + store->numActive < store->blockCapacity - 1) return;
  const int32_t capacity = store->blockCapacity + store->blockGrowth;
  void *block = store->blocks;
  allocBytes(store->context, &block, sizeof(LINCONSblock) * static_cast<uint64_t>(capacity));
  store->blocks = static_cast<LINCONSblock *>(block);
  store->blockCapacity = capacity;
}

void LINCONSinitBlock(LINCONSblock *block, int64_t rowIndexStart, int64_t colIndexStart, int64_t coefStart,
                      int64_t firstRow, int32_t nnz, int32_t family) {
  block->firstRow = firstRow;
  block->rowIndexStart = rowIndexStart;
  block->colIndexStart = colIndexStart;
  block->coefStart = coefStart;
  block->nnz = nnz;
  block->family = family;
  block->removed = 0;
  block->next = kNoBlock;
  block->id = kNoBlock;
  block->hashKey = kNoHashKey;
}

int32_t LINCONSlinkBlock(MINLPlincons *store, int32_t *head, LINCONSblock *block) {
  block->next = *head;
  block->id = store->numRemoved + store->numActive;
  *head = block->id;
  return block->id;
}

int32_t LINCONSnewBlock(MINLPlincons *store, int32_t family, int32_t nnz) {
  LINCONSreserveBlock(store);
  LINCONSblock *block = &store->blocks[store->numRemoved + store->numActive];
  const int64_t start = store->numNonzeros;
  LINCONSinitBlock(block, start, start, start, store->numRows, nnz, family);
  const int32_t id = LINCONSlinkBlock(store, &store->head, block);
  store->numActive += 1;
  return id;
}

int32_t LINCONSnewEmptyBlock(MINLPlincons *store) { return LINCONSnewBlock(store, kNoFamily, kEmptyBlockNnz); }

void LINCONSsetBlockHashKey(MINLPlincons *store, int32_t id, int32_t nnz, const int32_t cols[], const double coefs[]) {
  store->blocks[id].hashKey = static_cast<uint64_t>(hashCutData(nnz, cols, coefs));
}

void LINCONSunlinkBlock(MINLPlincons *store, LINCONSblock *block, int32_t start, int32_t *linked, int32_t *missing) {
  int32_t previous = kNoBlock;
  int32_t current = start;
  while (current != kNoBlock && current != block->id) {
    previous = current;
    current = store->blocks[current].next;
  }
  if (current == kNoBlock) {
    *missing += 1;
    return;
  }
  if (previous == kNoBlock) {
    if (store->head == start) store->head = block->next;
  } else {
    store->blocks[previous].next = block->next;
  }
  block->next = kNoBlock;
  *linked -= 1;
}

void LINCONSremoveBlockOfRow(MINLPlincons *store, int64_t row) {
  for (int32_t id = store->head; id != kNoBlock; id = store->blocks[id].next) {
    LINCONSblock *block = &store->blocks[id];
    if (block->firstRow != row) continue;
    int32_t missing = 0;
    LINCONSunlinkBlock(store, block, store->head, &store->numActive, &missing);
    block->removed = 1;
    store->numRemoved += 1;
    store->numRemovals += 1;
    return;
  }
}

int32_t LINCONScountBlocks(const MINLPlincons *store, const LINCONSblock *block) {
  int32_t count = 0;
  for (int32_t id = block != nullptr ? block->id : kNoBlock; id != kNoBlock; id = store->blocks[id].next) ++count;
  return count;
}

// The list goes with the array: a cleared store holds no block at all, so
// that the next block starts a fresh array at id 0.
void LINCONSclearBlocks(MINLPlincons *store) {
  void *blocks = store->blocks;
  freeBytes(&blocks);
  store->blocks = nullptr;
  store->blockCapacity = 0;
  store->numRemoved = 0;
  store->numRemovals = 0;
  store->numActive = 0;
  store->head = kNoBlock;
}
