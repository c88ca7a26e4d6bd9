// The chained hash table of the cut pool: buckets keyed by a row's hash key
// mod the bucket count, each holding its first id inline and the rest in
// chain nodes in order of insertion. Rebuilt with more buckets as the pool
// grows; lookups answer whether a key's bucket holds ids, and which.
#include <algorithm>

#include "context/alloc.h"
#include "cuts/pool_hash.h"

namespace {

// Files cut ids by hash key in buckets whose overflow lives in one node array shared by the whole
// table. Insertion, removal and rebuilding keep one rule: a bucket without an inline id has no
// chain, so lookups need to test only the inline id. Buckets are made on the first insertion, and
// a table without them reads as empty.
constexpr int32_t kNone = -1;

constexpr CUTSpoolBucket kEmptyBucket{kNone, kNone, kNone};

// The key's bucket; an empty one when the table was released.
const CUTSpoolBucket &bucketOf(const CUTSpool *pool, uint64_t key) {
  if (pool->buckets == nullptr) return kEmptyBucket;
  return pool->buckets[key % static_cast<uint64_t>(pool->numBuckets)];
}

int32_t newChainNode(CUTSpool *pool, int32_t id) {
  if (pool->chainLength == pool->chainCapacity) {
    // Doubling keeps repeated growth cheap, and the minimum gets an empty chain started. Links are
    // indices, not pointers, so they survive a move of the array.
    const int32_t capacity = std::max(2 * pool->chainCapacity, kPoolCutGrowth);
    void *block = pool->chain;
    allocBytes(pool->context, &block, sizeof(CUTSpoolChainNode) * static_cast<uint64_t>(capacity));
    pool->chain = static_cast<CUTSpoolChainNode *>(block);
    pool->chainCapacity = capacity;
  }
  const int32_t node = pool->chainLength++;
  pool->chain[node] = {id, kNone};
  return node;
}

// Calls visit(id) for every filed id, bucket after bucket, in chain order.
template <typename Visit>
void forEachFiledId(const CUTSpool *pool, Visit visit) {
  if (pool->buckets == nullptr) return;
  for (int32_t b = 0; b < pool->numBuckets; ++b) {
    const CUTSpoolBucket &bucket = pool->buckets[b];
    if (bucket.id == kNone) continue;
    visit(bucket.id);
    for (int32_t node = bucket.firstNode; node != kNone; node = pool->chain[node].next) visit(pool->chain[node].id);
  }
}

// Unlinks the chain node after prev (kNone: the bucket's first node).
void unlinkNode(CUTSpool *pool, CUTSpoolBucket &bucket, int32_t prev, int32_t node) {
  const int32_t next = pool->chain[node].next;
  if (prev == kNone) {
    bucket.firstNode = next;
  } else {
    pool->chain[prev].next = next;
  }
  // Taking out the only node sets lastNode back to kNone, which poolInsertId reads as an empty
  // chain. The slot itself is not reused until the table is rebuilt or freed.
  if (bucket.lastNode == node) bucket.lastNode = prev;
}

bool removeFromBucket(CUTSpool *pool, CUTSpoolBucket &bucket, int32_t id) {
  if (bucket.id == kNone) return false;
  if (bucket.id == id) {
    const int32_t first = bucket.firstNode;
    // The first chained id moves inline to keep the bucket's head filled: with 4 inline and 7, 9
    // chained, removing 4 leaves 7 inline and 9 chained.
    bucket.id = first == kNone ? kNone : pool->chain[first].id;
    if (first != kNone) unlinkNode(pool, bucket, kNone, first);
    return true;
  }
  for (int32_t prev = kNone, node = bucket.firstNode; node != kNone; prev = node, node = pool->chain[node].next) {
    if (pool->chain[node].id == id) {
      unlinkNode(pool, bucket, prev, node);
      return true;
    }
  }
  return false;
}

}  // namespace

void poolClearBuckets(CUTSpool *pool) {
  void *block = nullptr;
  allocBytes(pool->context, &block, sizeof(CUTSpoolBucket) * static_cast<uint64_t>(pool->numBuckets));
  pool->buckets = static_cast<CUTSpoolBucket *>(block);
  std::fill_n(pool->buckets, pool->numBuckets, kEmptyBucket);
}

void poolInsertId(CUTSpool *pool, int32_t id, uint64_t key) {
  if (pool->buckets == nullptr) poolClearBuckets(pool);
  CUTSpoolBucket &bucket = pool->buckets[key % static_cast<uint64_t>(pool->numBuckets)];
  if (bucket.id == kNone && bucket.firstNode == kNone) {
    bucket.id = id;
    return;
  }
  const int32_t node = newChainNode(pool, id);
  if (bucket.lastNode == kNone) {
    bucket.firstNode = node;
  } else {
    pool->chain[bucket.lastNode].next = node;
  }
  bucket.lastNode = node;
}

void poolRemoveId(CUTSpool *pool, int32_t id) {
  if (pool->buckets == nullptr) return;
  // Without a key the bucket is unknown, so the search runs through the buckets and stops at the
  // first match.
  for (int32_t b = 0; b < pool->numBuckets; ++b) {
    if (removeFromBucket(pool, pool->buckets[b], id)) return;
  }
}

void poolRehash(CUTSpool *pool, int32_t count) {
  // This shallow copy keeps the old arrays reachable while pool gets fresh ones. Ids are filed
  // again from hashKey, which must still hold their keys: key 13 moves from bucket 1 of 4 to
  // bucket 5 of 8. The old arrays are freed on success and on failure alike.
  CUTSpool old = *pool;
  pool->numBuckets = std::max(count, 1);
  pool->buckets = nullptr;
  pool->chain = nullptr;
  pool->chainLength = 0;
  pool->chainCapacity = 0;
  try {
    poolClearBuckets(pool);
    forEachFiledId(&old, [&](int32_t id) { poolInsertId(pool, id, pool->hashKey[id]); });
  } catch (...) {
    poolFreeHashTable(&old);
    throw;
  }
  poolFreeHashTable(&old);
}

// numBuckets stays, so a later insertion makes the same number of buckets again.
void poolFreeHashTable(CUTSpool *pool) {
  void *buckets = pool->buckets;
  void *chain = pool->chain;
  freeBytes(&buckets);
  freeBytes(&chain);
  pool->buckets = nullptr;
  pool->chain = nullptr;
  pool->chainLength = 0;
  pool->chainCapacity = 0;
}

// A 1 means the bucket is occupied, not that the key is present: with 8 buckets, keys 3 and 11
// share bucket 3.
int poolHasHashKey(const CUTSpool *pool, uint64_t key) { return bucketOf(pool, key).id != kNone ? 1 : 0; }

int32_t *poolGetHashBucket(CUTSpool *pool, uint64_t key, int32_t *count) {
  const CUTSpoolBucket &bucket = bucketOf(pool, key);
  *count = 0;
  if (bucket.id == kNone) return nullptr;
  // The chain is walked twice, first to size the array exactly, then to fill it. The new array
  // belongs to the caller, and its ids may have other keys that share the bucket.
  int32_t length = 1;
  for (int32_t node = bucket.firstNode; node != kNone; node = pool->chain[node].next) ++length;
  int32_t *ids = nullptr;
  allocInts(pool->context, &ids, static_cast<uint64_t>(length));
  ids[0] = bucket.id;
  int32_t k = 1;
  for (int32_t node = bucket.firstNode; node != kNone; node = pool->chain[node].next) ids[k++] = pool->chain[node].id;
  *count = length;
  return ids;
}
