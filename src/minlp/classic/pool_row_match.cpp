// The repeat of a row among the cuts of a pool under its hash key, and the
// decision for a derived row: add it, or only tighten its repeat.
#include "minlp/classic/pool_row_match.h"

#include "context/alloc.h"

int32_t NODEfindPoolRepeat(CUTSpool *pool, int32_t n, uint64_t key, int32_t nnz, const int32_t cols[],
                           const double coefs[], double lo, double inf) {
  if (pool == nullptr || poolHasHashKey(pool, key) == 0) return -1;
  int32_t count = 0;
  int32_t *bucket = poolGetHashBucket(pool, key, &count);
  int32_t found = -1;
  for (int32_t k = 0; k < count && found < 0; ++k) {
    const int32_t id = bucket[k];
    const int64_t start = poolGetCutStarts(pool)[id];
    if (poolIsDuplicateCut(pool, pool->context, n, nnz, poolGetCutNnz(pool, id), cols, lo, poolGetCutLoBnd(pool, id),
                           0.0, 0.0, inf, poolGetCutIndices(pool) + start, coefs,
                           poolGetCutCoefs(pool) + start) == 1) {
      found = id;
    }
  }
  freeInts(&bucket);
  return found;
}

void NODEmatchPoolRow(CUTSpool *pool, int32_t n, int32_t *add, int32_t *tighten, int32_t *index, int32_t nnz,
                      double lo, double up, double inf, uint64_t key, const int32_t cols[], const double coefs[]) {
  const int32_t repeat = NODEfindPoolRepeat(pool, n, key, nnz, cols, coefs, lo, inf);
  *add = repeat < 0 ? 1 : 0;
  if (repeat < 0) return;
  *index = repeat;
  if (up < poolGetCutUpBnd(pool, repeat)) *tighten = 1;
}
