// Read access to the cut pool; a missing pool gives 0 or none.
#include "cuts/pool.h"

// Hands out the pool's counters, its arrays and single cut entries without changing the pool. The
// array getters return the pool's own memory, not copies. Two numberings meet here: bounds, scope,
// family and hash key are indexed by cut id, violation and distance by place in the activity
// order.
int32_t poolGetNumCuts(const CUTSpool *pool) { return pool != nullptr ? pool->numCuts : 0; }
int64_t poolGetNumNonzeros(const CUTSpool *pool) { return pool != nullptr ? pool->numNonzeros : 0; }
int32_t poolGetCapacity(const CUTSpool *pool) { return pool != nullptr ? pool->capacity : 0; }
int32_t poolGetNumLocalCuts(const CUTSpool *pool) { return pool != nullptr ? pool->numLocal : 0; }
int32_t poolGetNumGlobalCuts(const CUTSpool *pool) { return pool != nullptr ? pool->numGlobal : 0; }

const int32_t *poolGetCutIndices(const CUTSpool *pool) { return pool != nullptr ? pool->colIndex : nullptr; }
const int64_t *poolGetCutStarts(const CUTSpool *pool) { return pool != nullptr ? pool->rowStart : nullptr; }
const double *poolGetCutCoefs(const CUTSpool *pool) { return pool != nullptr ? pool->coef : nullptr; }
const double *poolGetCutLoBnds(const CUTSpool *pool) { return pool != nullptr ? pool->lo : nullptr; }
const double *poolGetCutUpBnds(const CUTSpool *pool) { return pool != nullptr ? pool->up : nullptr; }
const int32_t *poolGetCutFamilies(const CUTSpool *pool) { return pool->family; }
const int32_t *poolGetCutScopes(const CUTSpool *pool) { return pool->scope; }
const uint64_t *poolGetCutHashKeys(const CUTSpool *pool) { return pool->hashKey; }
const int32_t *poolGetCutOrder(const CUTSpool *pool) { return pool->order; }

double poolGetCutLoBnd(const CUTSpool *pool, int32_t id) { return pool->lo[id]; }
double poolGetCutUpBnd(const CUTSpool *pool, int32_t id) { return pool->up[id]; }
int32_t poolGetCutScope(const CUTSpool *pool, int32_t id) { return pool->scope[id]; }
int32_t poolGetCutFamily(const CUTSpool *pool, int32_t id) { return pool->family[id]; }
uint64_t poolGetCutHashKey(const CUTSpool *pool, int32_t id) { return pool->hashKey[id]; }
// position turns the id into its place first. With order {2, 0, 1}, position[2] is 0, so cut 2
// reads distance[0].
double poolGetCutDistance(const CUTSpool *pool, int32_t id) { return pool->distance[pool->position[id]]; }
// The activity evaluation stores -1 for violated and 1 for satisfied, so both values are nonzero.
int32_t poolGetCutViolated(const CUTSpool *pool, int32_t id) { return pool->violated[pool->position[id]]; }
// A negative rowStart means no entries whatever rowNnz holds, so test this count before using
// rowStart as an offset.
int32_t poolGetCutNnz(const CUTSpool *pool, int32_t id) { return pool->rowStart[id] >= 0 ? pool->rowNnz[id] : 0; }
ZV_context *poolGetContext(const CUTSpool *pool) { return pool->context; }
