// The pool's own steps on its hash table, beside the operations of pool.h.
#pragma once

#include <cstdint>

#include "cuts/pool.h"

// Makes numBuckets empty buckets (the table's arrays must be released).
void poolClearBuckets(CUTSpool *pool);
// Files id under bucket key mod numBuckets: inline when the bucket is empty,
// else at the end of its chain.
void poolInsertId(CUTSpool *pool, int32_t id, uint64_t key);
// Takes id out of the table wherever it is filed; nothing when it is not.
void poolRemoveId(CUTSpool *pool, int32_t id);
