// The linear-row store: the rows that the root cut derivation of the
// classic branch and bound makes (knapsack covers, cliques, zero-half cuts)
// and that become permanent linear constraints of every node relaxation.
// One set of rows (bounds per row, nonzeros as (row, column, value)
// triplets) plus one block per derived row recording where it starts, its
// family and its hash key. Blocks form a list from the newest to the oldest.
// Memory comes from the store context's allocators (out of memory throws
// ZvFatalError{-503}).
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "cuts/cut_family.h"

struct LINCONSblock {
  int64_t firstRow;       // store row where the block's row begins
  int64_t rowIndexStart;  // offset of its nonzeros in rowIndex, colIndex and coef
  int64_t colIndexStart;
  int64_t coefStart;
  int32_t nnz;
  int32_t family;   // CUTSfamily of the row
  int32_t removed;  // 1 once taken out of the list
  int32_t next;     // id of the next older block, -1 at the end
  int32_t id;
  uint64_t hashKey;  // all bits set until LINCONSsetBlockHashKey
};

struct MINLPlincons {
  ZV_context *context;
  int32_t m;  // model constraints at creation
  int32_t n;  // variables given at creation
  int32_t numRows;
  int64_t numNonzeros;
  double *rowLo;  // at or below -bndrange: no lower bound
  double *rowUp;
  int32_t *rowIndex;  // counted from the store's first row
  int32_t *colIndex;
  double *coef;
  LINCONSblock *blocks;  // by id
  int32_t head;          // id of the newest block in the list, -1 when empty
  int32_t blockCapacity;
  int32_t blockGrowth;
  int32_t numRemoved;  // blocks taken out of the list
  int32_t numActive;   // blocks in the list; a new block gets id numRemoved + numActive
  int32_t numRemovals;
};

constexpr int32_t kLinconsBlockStep = 100;  // initial block slots and growth per step

// An empty store over n variables of a model with m constraints; release it
// with LINCONSfree.
MINLPlincons *LINCONScreate(int32_t n, int32_t m, ZV_context *ctx);
// Releases the store's arrays and the record; nothing for a missing store.
void LINCONSfree(MINLPlincons *store);
// Appends count rows with their bounds and nnz triplets; rows[k] counts from
// the first appended row.
void LINCONSappendRows(int32_t count, const double lo[], const double up[], int64_t nnz, const int32_t rows[],
                       const int32_t cols[], const double coefs[], MINLPlincons *store);
// Replaces the stored rows by count rows with their nnz triplets, row
// rows[k] - rowShift for nonzero k; the blocks stay. A store without rows
// appends them.
void LINCONSsetRows(int32_t count, int32_t rowShift, const double lo[], const double up[], int64_t nnz,
                    const int32_t rows[], const int32_t cols[], const double coefs[], MINLPlincons *store);
// y (numRows entries) := the stored rows times x.
void LINCONSmatVec(const MINLPlincons *store, const double x[], double y[]);
// Distance of a.x from the block row's lower bound when that is finite
// (above -inf), else from its upper bound when that is finite (below inf),
// else DBL_MAX.
double LINCONSblockDistance(const MINLPlincons *store, const LINCONSblock *block, const double x[], double inf);

// A block for the row appended next (family, nnz), made the head; its id.
int32_t LINCONSnewBlock(MINLPlincons *store, int32_t family, int32_t nnz);
// A block without a row (nnz -1, family 0), made the head; its id.
int32_t LINCONSnewEmptyBlock(MINLPlincons *store);

// ---- Block list ----
// Fills a block record that is in no list yet (removed 0, next -1, id -1, no
// hash key).
void LINCONSinitBlock(LINCONSblock *block, int64_t rowIndexStart, int64_t colIndexStart, int64_t coefStart,
                      int64_t firstRow, int32_t nnz, int32_t family);
// Puts block in front of the list whose newest block is *head (-1: empty)
// with the next free id; *head becomes that id, which is returned.
int32_t LINCONSlinkBlock(MINLPlincons *store, int32_t *head, LINCONSblock *block);
// Takes block out of the chain that begins at block id start (the store's
// head moves on when block is its head): *linked -= 1, or *missing += 1 when
// the chain does not hold it.
void LINCONSunlinkBlock(MINLPlincons *store, LINCONSblock *block, int32_t start, int32_t *linked, int32_t *missing);
// Takes the listed block whose row begins at row out of the list and marks
// it removed; nothing when the list holds none.
void LINCONSremoveBlockOfRow(MINLPlincons *store, int64_t row);
// Writes block id's row as linear constraint slot (bounds, type 1, each
// nonzero as (slot, column) from nzOffset on), then removes the block.
void LINCONSloadBlock(MINLPlincons *store, int32_t id, int32_t slot, int64_t nzOffset, int32_t cType[], double cLo[],
                      double cUp[], int32_t jacRow[], int32_t jacCol[]);
void LINCONSloadBlockCoefs(const MINLPlincons *store, int32_t id, int64_t nzOffset, double dst[]);
// Blocks from block to the end of its chain; 0 for none or id -1.
int32_t LINCONScountBlocks(const MINLPlincons *store, const LINCONSblock *block);
// Grows the block array by blockGrowth when the next block would take its
// last slot.
void LINCONSreserveBlock(MINLPlincons *store);
// Releases the block array: no blocks, none removed, no removals, capacity 0.
void LINCONSclearBlocks(MINLPlincons *store);
void LINCONSsetBlockHashKey(MINLPlincons *store, int32_t id, int32_t nnz, const int32_t cols[], const double coefs[]);
// The stored rows as linear constraints rowOffset.. of a linear structure:
// bounds, type 1, and every nonzero as (rowOffset + row, column) from nzOffset on.
void LINCONSloadStructure(const MINLPlincons *store, int32_t rowOffset, int64_t nzOffset, int32_t cType[],
                          double cLo[], double cUp[], int32_t jacRow[], int32_t jacCol[]);
void LINCONSloadCoefs(const MINLPlincons *store, int64_t nzOffset, double dst[]);
// Writes the store to file for debugging, under title when it is not empty.
void LINCONSdump(FILE *file, const MINLPlincons *store, const char *title);

// ---- Accessors ----
inline int32_t LINCONSgetNumRows(const MINLPlincons *store) { return store->numRows; }
inline int64_t LINCONSgetNumNnz(const MINLPlincons *store) { return store->numNonzeros; }
inline const double *LINCONSgetLoBnds(const MINLPlincons *store) { return store->rowLo; }
inline const double *LINCONSgetUpBnds(const MINLPlincons *store) { return store->rowUp; }
inline const int32_t *LINCONSgetColIndices(const MINLPlincons *store) { return store->colIndex; }
inline const double *LINCONSgetCoefs(const MINLPlincons *store) { return store->coef; }
inline int32_t LINCONSgetNumConstraints(const MINLPlincons *store) { return store->m; }
inline ZV_context *LINCONSgetContext(const MINLPlincons *store) { return store->context; }
inline LINCONSblock *LINCONSgetBlocks(MINLPlincons *store) { return store->blocks; }
inline int32_t LINCONSgetNumActive(const MINLPlincons *store) { return store->numActive; }
inline void LINCONSsetNumActive(MINLPlincons *store, int32_t count) { store->numActive = count; }
inline void LINCONSraiseNumActive(MINLPlincons *store) { store->numActive += 1; }
inline void LINCONSlowerNumActive(MINLPlincons *store) { store->numActive -= 1; }
inline int32_t LINCONSgetNumRemoved(const MINLPlincons *store) { return store->numRemoved; }
inline void LINCONSsetNumRemoved(MINLPlincons *store, int32_t count) { store->numRemoved = count; }
inline void LINCONSraiseNumRemoved(MINLPlincons *store) { store->numRemoved += 1; }
inline void LINCONSlowerNumRemoved(MINLPlincons *store) { store->numRemoved -= 1; }
inline int32_t LINCONSgetNumRemovals(const MINLPlincons *store) { return store->numRemovals; }
inline void LINCONSraiseNumRemovals(MINLPlincons *store) { store->numRemovals += 1; }
inline int32_t LINCONSgetNumBlocks(const MINLPlincons *store) { return store->numRemoved + store->numActive; }
inline LINCONSblock *LINCONSgetBlock(MINLPlincons *store, int32_t id) { return &store->blocks[id]; }
inline int64_t LINCONSgetBlockRow(const MINLPlincons *store, int32_t id) { return store->blocks[id].firstRow; }
inline void LINCONSsetBlockRow(MINLPlincons *store, int32_t id, int64_t row) { store->blocks[id].firstRow = row; }
// The newest block, none when the list is empty.
inline LINCONSblock *LINCONSgetFirstBlock(MINLPlincons *store) {
  return store->head < 0 ? nullptr : &store->blocks[store->head];
}
inline int64_t LINCONSblockGetRow(const LINCONSblock *block) { return block->firstRow; }
inline int64_t LINCONSblockGetRowIndexStart(const LINCONSblock *block) { return block->rowIndexStart; }
inline int64_t LINCONSblockGetIndexStart(const LINCONSblock *block) { return block->colIndexStart; }
inline int64_t LINCONSblockGetCoefStart(const LINCONSblock *block) { return block->coefStart; }
inline int32_t LINCONSblockGetNnz(const LINCONSblock *block) { return block->nnz; }
inline int32_t LINCONSblockGetRemoved(const LINCONSblock *block) { return block->removed; }
inline int32_t LINCONSblockGetNext(const LINCONSblock *block) { return block->next; }
inline int32_t LINCONSblockGetId(const LINCONSblock *block) { return block->id; }
inline uint64_t LINCONSblockGetHashKey(const LINCONSblock *block) { return block->hashKey; }
