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
// A block for the row appended next (family, nnz), made the head; its id.
int32_t LINCONSnewBlock(MINLPlincons *store, int32_t family, int32_t nnz);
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
inline int32_t LINCONSgetNumActive(const MINLPlincons *store) { return store->numActive; }
inline int32_t LINCONSgetNumRemoved(const MINLPlincons *store) { return store->numRemoved; }
inline int32_t LINCONSgetNumBlocks(const MINLPlincons *store) { return store->numRemoved + store->numActive; }
inline LINCONSblock *LINCONSgetBlock(MINLPlincons *store, int32_t id) { return &store->blocks[id]; }
// The newest block, none when the list is empty.
inline LINCONSblock *LINCONSgetFirstBlock(MINLPlincons *store) {
  return store->head < 0 ? nullptr : &store->blocks[store->head];
}
inline int64_t LINCONSblockGetRow(const LINCONSblock *block) { return block->firstRow; }
inline int64_t LINCONSblockGetIndexStart(const LINCONSblock *block) { return block->colIndexStart; }
inline int64_t LINCONSblockGetCoefStart(const LINCONSblock *block) { return block->coefStart; }
inline int32_t LINCONSblockGetNnz(const LINCONSblock *block) { return block->nnz; }
inline int32_t LINCONSblockGetNext(const LINCONSblock *block) { return block->next; }
inline uint64_t LINCONSblockGetHashKey(const LINCONSblock *block) { return block->hashKey; }
