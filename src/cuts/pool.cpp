// Creation, growth, appending and row storage of the cut pool, its setters,
// accessors and the loading of cuts into a subproblem's linear structure.
// The nonzero arrays grow with the stored rows (doubling, at least to fit)
// and the duplicate test's n-vector is made on its first use, so a pool
// costs memory and time for what it holds, not for cut slots times n.
#include "cuts/pool.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <limits>

#include "context/alloc.h"
#include "cuts/pool_hash.h"
#include "linalg/cut_hash.h"

namespace {

constexpr uint64_t kNoHashKey = ~uint64_t{0};
constexpr int64_t kMinNonzeroGrowth = 4096;  // entries added at least when the nonzero arrays grow

// Serves both the first allocation and later growth, so the pool's capacity is left for the caller
// to set.
void allocCutArrays(CUTSpool *pool, int32_t capacity) {
  ZV_context *zc = pool->context;
  const uint64_t slots = static_cast<uint64_t>(capacity);
  for (int32_t **p : {&pool->order, &pool->position, &pool->rowNnz, &pool->violated, &pool->family, &pool->scope}) {
    allocInts(zc, p, slots);
  }
  for (double **p : {&pool->lo, &pool->up, &pool->distance}) allocDoubles(zc, p, slots);
  // One entry more than there are cuts, because storing the row of cut id also writes its end at
  // id + 1, even for the last slot.
  allocInt64s(zc, &pool->rowStart, slots + 1);
  allocBufferWords(zc, &pool->hashKey, slots);
}

// Room for `count` more cuts: the slots grow by the multiple of 1000 that
// makes them fit, the bucket count by 100 per 1000 slots.
void growForCuts(CUTSpool *pool, int32_t count) {
  // The sum is taken in 64 bits so that it cannot overflow before the limit check below.
  const int64_t needed = int64_t{pool->numCuts} + count;
  if (needed <= pool->capacity) return;
  // Rounds the shortfall up to whole steps: from capacity 1000, a need of 1001 gives one step
  // (2000) and a need of 2001 gives two (3000).
  const int64_t steps = (needed - pool->capacity + kPoolCutGrowth - 1) / kPoolCutGrowth;
  const int64_t capacity = pool->capacity + steps * kPoolCutGrowth;
  const int64_t buckets = pool->numBuckets + steps * kPoolBucketGrowth;
  if (capacity > std::numeric_limits<int32_t>::max() - 1 || buckets > std::numeric_limits<int32_t>::max()) {
    reportOutOfMemory(pool->context);  // cut ids are 32-bit
  }
  allocCutArrays(pool, static_cast<int32_t>(capacity));
  // Raised only once all arrays have grown, so an allocation that throws leaves the old, still
  // valid capacity. The rehash follows because the bucket count changes with it: 1000 slots over
  // 100 buckets become 2000 over 200.
  pool->capacity = static_cast<int32_t>(capacity);
  poolRehash(pool, static_cast<int32_t>(buckets));
}

void growNonzeros(CUTSpool *pool, int64_t needed) {
  if (needed <= pool->nonzeroCapacity) return;
  // The largest of three sizes wins: an empty pool needing 10 entries gets 4096, 4096 entries
  // needing 5000 become 8192, and a need of 20000 is met exactly.
  const int64_t capacity = std::max({needed, 2 * pool->nonzeroCapacity, kMinNonzeroGrowth});
  allocInts(pool->context, &pool->colIndex, static_cast<uint64_t>(capacity));
  allocDoubles(pool->context, &pool->coef, static_cast<uint64_t>(capacity));
  pool->nonzeroCapacity = capacity;
}

// Resets a slot completely, since it may hold the remains of a dropped cut. The new cut takes the
// position equal to its id, behind the cuts already there, even after a sort.
void initSlot(CUTSpool *pool, int32_t id) {
  pool->order[id] = id;
  pool->position[id] = id;
  pool->rowStart[id] = -1;
  pool->rowNnz[id] = 0;
  pool->violated[id] = 0;
  pool->hashKey[id] = kNoHashKey;
  pool->family[id] = CUTS_FAMILY_NONE;
  pool->scope[id] = CUTS_SCOPE_NONE;
  pool->lo[id] = -DBL_MAX;
  pool->up[id] = DBL_MAX;
  pool->distance[id] = DBL_MAX;
}

// Shared by setting a scope and by dropping a cut, so both agree on which scopes are counted; null
// means uncounted.
int32_t *scopeCounter(CUTSpool *pool, int32_t scope) {
  if (scope == CUTS_SCOPE_LOCAL) return &pool->numLocal;
  if (scope == CUTS_SCOPE_GLOBAL) return &pool->numGlobal;
  return nullptr;
}

}  // namespace

CUTSpool *poolCreate(ZV_context *ctx, MINLPnode *owner, int32_t kind, int32_t hashSize) {
  void *record = nullptr;
  allocBytes(ctx, &record, sizeof(CUTSpool));
  auto *pool = static_cast<CUTSpool *>(record);
  try {
    poolInit(pool, ctx, owner, kind, hashSize);
  } catch (...) {
    // poolInit zeroes the record before it allocates, which lets poolFree work on a pool whose
    // set-up stopped halfway.
    poolFree(pool);
    freeBytes(&record);
    throw;
  }
  return pool;
}

void poolInit(CUTSpool *pool, ZV_context *ctx, MINLPnode *owner, int32_t kind, int32_t hashSize) {
  // Overwrites the array pointers without releasing them, so a pool that already holds arrays must
  // go through poolFree first.
  std::memset(static_cast<void *>(pool), 0, sizeof(CUTSpool));
  pool->context = ctx;
  pool->owner = owner;
  pool->kind = kind;
  pool->n = ctx->app_n;
  // The slots follow the clamped bucket count: a hashSize of 250 gives 100 buckets and 1000 slots,
  // while 0 gives 1 bucket and 10 slots.
  pool->numBuckets = std::clamp(hashSize, 1, kPoolMaxHashSize);
  pool->capacity = kPoolCutsPerBucket * pool->numBuckets;
  allocCutArrays(pool, pool->capacity);
  poolClearBuckets(pool);
}

// Cut counts and capacity are not reset here, so the record needs poolInit before it can take cuts
// again.
void poolFree(CUTSpool *pool) {
  if (pool == nullptr) return;
  for (int32_t **p : {&pool->order, &pool->position, &pool->rowNnz, &pool->violated, &pool->family, &pool->scope,
                      &pool->colIndex}) {
    freeInts(p);
  }
  for (double **p : {&pool->lo, &pool->up, &pool->distance, &pool->coef, &pool->work}) freeDoubles(p);
  freeInt64s(&pool->rowStart);
  freeBufferWords(&pool->hashKey);
  poolFreeHashTable(pool);
}

// The slot is initialised before numCuts counts it. The caller still has to store the row, scope
// and family.
int poolAddCut(CUTSpool *pool, int32_t *id) {
  if (pool == nullptr) return -1;
  growForCuts(pool, 1);
  *id = pool->numCuts;
  initSlot(pool, *id);
  pool->numCuts += 1;
  return 0;
}

int poolAddCuts(CUTSpool *pool, int32_t count, int32_t ids[]) {
  if (pool == nullptr) return -1;
  if (count <= 0) return 0;
  // Growing once for the whole batch means at most one reallocation and one rehash.
  growForCuts(pool, count);
  for (int32_t k = 0; k < count; ++k) {
    ids[k] = pool->numCuts;
    initSlot(pool, ids[k]);
    pool->numCuts += 1;
  }
  return 0;
}

// The key must equal the one poolSetCutRow computes for the row, because a later rehash files ids
// by their stored keys.
int poolAddCutWithKey(CUTSpool *pool, int32_t *id, uint64_t key) {
  if (poolAddCut(pool, id) != 0) return 0;
  poolInsertId(pool, *id, key);
  return 0;
}

// Call it once per cut and in id order: rows are laid end to end, and each start is taken from the
// current nonzero total.
int poolSetCutRow(CUTSpool *pool, int32_t nnz, int32_t id, const int32_t colIdx[], const double coefs[], double lo,
                  double up) {
  const int64_t count = std::max(nnz, 0);
  const int64_t start = pool->numNonzeros;
  // Growth comes before any write to the cut, so an allocation that throws leaves its row pending.
  growNonzeros(pool, start + count);
  // Also restores the end of the row before, which initSlot had overwritten with -1. With 7 stored
  // nonzeros and a row of 3, the start is 7, the end 10 and the new total 10.
  pool->rowStart[id] = start;
  pool->rowStart[id + 1] = start + count;
  pool->rowNnz[id] = static_cast<int32_t>(count);
  pool->lo[id] = lo;
  pool->up[id] = up;
  if (count > 0) {
    std::copy(colIdx, colIdx + count, pool->colIndex + start);
    std::copy(coefs, coefs + count, pool->coef + start);
  }
  pool->hashKey[id] = static_cast<uint64_t>(hashCutData(nnz, colIdx, coefs));
  pool->numNonzeros = start + count;
  return 0;
}

// Each call counts up and takes nothing off for an earlier scope, so the totals hold when the
// scope is set once per cut.
void poolSetCutScope(CUTSpool *pool, int32_t id, int32_t scope) {
  pool->scope[id] = scope;
  if (int32_t *counter = scopeCounter(pool, scope)) {
    *counter += 1;
  } else {
    std::printf("ERROR: scope %d of cut %d is unknown.\n", scope, id);
  }
}

void poolSetCutFamily(CUTSpool *pool, int32_t id, int32_t family) { pool->family[id] = family; }
// The hash key is computed from indices and coefficients alone, so changing a bound leaves it
// valid.
void poolSetCutUpBnd(CUTSpool *pool, int32_t id, double up) { pool->up[id] = up; }
// Changes the stored key only; the hash table is not touched, and the id moves to the new key's
// bucket at the next rehash.
void poolSetCutHashKey(CUTSpool *pool, int32_t id, uint64_t key) { pool->hashKey[id] = key; }

void poolDropLastCut(CUTSpool *pool) {
  if (pool == nullptr || pool->numCuts == 0) return;
  const int32_t id = pool->numCuts - 1;
  // Cutting the total back to the row's start discards its entries: with starts 0 and 7 and 10
  // nonzeros, dropping cut 1 leaves 7. A pending cut has start -1 and no entries to discard.
  if (pool->rowStart[id] >= 0) pool->numNonzeros = pool->rowStart[id];
  // rowStart[id] is also where the row before ends.
  pool->rowStart[id] = id > 0 ? pool->numNonzeros : -1;
  // A cut whose scope was never set has no counter, so nothing is taken off for it.
  if (int32_t *counter = scopeCounter(pool, pool->scope[id])) *counter -= 1;
  poolRemoveId(pool, id);
  pool->numCuts = id;
}

// slot places the bounds and type, while row is the number written into the nonzero entries; the
// two may differ.
void poolLoadCutStructure(const CUTSpool *pool, int32_t id, int32_t row, int32_t slot, int64_t nzOffset,
                          int32_t cType[], double cLo[], double cUp[], int32_t jacRow[], int32_t jacCol[]) {
  cLo[slot] = pool->lo[id];
  cUp[slot] = pool->up[id];
  cType[slot] = 1;
  // Gives 0 for a cut whose row is pending, so its start of -1 is never used as an offset.
  const int32_t nnz = poolGetCutNnz(pool, id);
  for (int32_t k = 0; k < nnz; ++k) {
    jacRow[nzOffset + k] = row;
    jacCol[nzOffset + k] = pool->colIndex[pool->rowStart[id] + k];
  }
}

// Copies in the order of poolLoadCutStructure, so the same nzOffset pairs each value with its
// entry.
void poolLoadCutCoefs(const CUTSpool *pool, int32_t id, int64_t nzOffset, double dst[]) {
  const int32_t nnz = poolGetCutNnz(pool, id);
  if (nnz > 0) std::copy_n(pool->coef + pool->rowStart[id], nnz, dst + nzOffset);
}
