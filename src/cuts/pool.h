// The cut pool: linear cuts lo <= a.x <= up over the variables of the
// mixed-integer problem, kept as parallel arrays by cut id (0, 1, ... in
// order of appending), the nonzeros of all cuts one after the other in two
// shared arrays, a chained hash table of cut ids by the rows' hash keys, and
// an order array that the activity sort rearranges.
//
// Rows are stored in id order, each right after its cut is appended, so row
// i ends where row i+1 begins and numNonzeros is the end of the last row.
// Appending a cut marks its start -1 until its row is stored, which hides
// the end of the row before it meanwhile: read a row's length through
// poolGetCutNnz, not from the next start, while a cut is pending.
// Only cuts appended with a key (poolAddCutWithKey) are in the hash table.
// Memory comes from the pool context's allocators (out of memory throws
// ZvFatalError{-503}); a pool belongs to one thread.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/cut_family.h"

struct MINLPnode;

enum CUTSpoolKind : int32_t {
  CUTS_POOL_INHERITED = 1,  // the cuts a node inherits from its ancestors
  CUTS_POOL_OWN = 2,        // a node's own cuts, the global pool, a node pass's pool
};

// A bucket holds its first id inline (-1 when empty) and further ids in
// chain nodes, in order of insertion; chain links are indices into the
// pool's chain array (-1 ends a chain).
struct CUTSpoolBucket {
  int32_t id;
  int32_t firstNode;
  int32_t lastNode;
};

struct CUTSpoolChainNode {
  int32_t id;
  int32_t next;
};

struct CUTSpool {
  ZV_context *context;  // allocators and thread count
  MINLPnode *owner;     // the node holding the pool, or none
  int32_t kind;         // CUTSpoolKind
  int32_t numCuts;
  int32_t numLocal;   // cuts whose scope was set to local
  int32_t numGlobal;  // ... and to global
  int32_t capacity;   // cut slots
  int32_t n;          // variables of the context when the pool was made
  int64_t numNonzeros;
  int64_t nonzeroCapacity;  // entries of colIndex and coef

  int32_t *order;      // position -> cut id; identity until sorted
  int32_t *position;   // cut id -> position
  int64_t *rowStart;   // capacity + 1; -1 for a cut whose row is not stored
  int32_t *rowNnz;     // nonzeros of each stored row, 0 until stored
  int32_t *colIndex;
  double *coef;
  int32_t *violated;   // by position: 0 until sorted, then 1 satisfied, -1 violated
  uint64_t *hashKey;   // all bits set until the row is stored
  int32_t *family;     // CUTSfamily
  int32_t *scope;      // CUTSscope
  double *lo;          // -DBL_MAX until set
  double *up;          // +DBL_MAX until set
  double *distance;    // by position: normalised distance at the last sort point

  int32_t numBuckets;
  CUTSpoolBucket *buckets;
  CUTSpoolChainNode *chain;
  int32_t chainLength;
  int32_t chainCapacity;

  double *work;  // n zeros between duplicate tests, made by the first one
};

// Bucket count cap at creation, and cut slots per bucket.
constexpr int32_t kPoolMaxHashSize = 100;
constexpr int32_t kPoolCutsPerBucket = 10;
// Growth of the cut slots and of the bucket count per step.
constexpr int32_t kPoolCutGrowth = 1000;
constexpr int32_t kPoolBucketGrowth = 100;

// ---- Creation and release ----
// A pool record from ctx's allocators with min(hashSize, 100) buckets (at
// least 1) and 10 cut slots per bucket. The caller frees it with poolFree and
// then freeBytes on the record.
CUTSpool *poolCreate(ZV_context *ctx, MINLPnode *owner, int32_t kind, int32_t hashSize);
// The same set-up of a record the caller owns.
void poolInit(CUTSpool *pool, ZV_context *ctx, MINLPnode *owner, int32_t kind, int32_t hashSize);
// Releases every array and the hash table; the record itself stays.
void poolFree(CUTSpool *pool);

// ---- Appending ----
// Appends an empty cut (growing by 1000 slots and 100 buckets when full);
// 0, or -1 for a missing pool.
int poolAddCut(CUTSpool *pool, int32_t *id);
// Appends count empty cuts, ids[k] = old numCuts + k; 0, or -1 for a missing pool.
int poolAddCuts(CUTSpool *pool, int32_t count, int32_t ids[]);
// poolAddCut, then files the id under key (the key of the row stored next);
// 0 in every case, nothing done for a missing pool.
int poolAddCutWithKey(CUTSpool *pool, int32_t *id, uint64_t key);
// Stores the row of cut id behind the stored rows, with its bounds and hash key. 0.
int poolSetCutRow(CUTSpool *pool, int32_t nnz, int32_t id, const int32_t colIdx[], const double coefs[], double lo,
                  double up);
// Stores the scope; local and global count into numLocal and numGlobal, any
// other value is kept uncounted after a message on standard output.
void poolSetCutScope(CUTSpool *pool, int32_t id, int32_t scope);
void poolSetCutFamily(CUTSpool *pool, int32_t id, int32_t family);
void poolSetCutUpBnd(CUTSpool *pool, int32_t id, double up);
void poolSetCutHashKey(CUTSpool *pool, int32_t id, uint64_t key);
// Takes back the last appended cut: its row, its scope count and its hash
// entry go with it, and the row before it ends where it ended before.
void poolDropLastCut(CUTSpool *pool);

// ---- Hash table ----
int poolHasHashKey(const CUTSpool *pool, uint64_t key);
// A new int array (free it with freeInts) of the ids in the key's bucket, in
// chain order, and their count; none and 0 for an empty bucket.
int32_t *poolGetHashBucket(CUTSpool *pool, uint64_t key, int32_t *count);
// 1 when the candidate row equals the pool row: the same nonzero count,
// bounds equal (both at least inf in magnitude, or both below it and less
// than 1e-16 apart), and every pool coefficient within 1e-16 of the
// candidate's at its index. The pool row is passed as its slice.
int poolIsDuplicateCut(CUTSpool *pool, ZV_context *ctx, int32_t n, int32_t candNnz, int32_t poolNnz,
                       const int32_t candIdx[], double candLo, double poolLo, double candUp, double poolUp, double inf,
                       const int32_t poolIdx[], const double candCoefs[], const double poolCoefs[]);
// Rebuilds the table with count buckets, ids filed by their stored keys.
void poolRehash(CUTSpool *pool, int32_t count);
// Releases buckets and chains: lookups then find nothing, and the next keyed
// append starts an empty table.
void poolFreeHashTable(CUTSpool *pool);

// ---- Activity sort ----
// Violated cuts at x first, in their previous order, then the others by
// increasing distance; inf is the bound range. The evaluation runs on the
// context's thread count; the result does not depend on it.
void poolSortCutsByActivity(CUTSpool *pool, const double x[], double inf);
// The evaluation step of the sort for one cut, on the calling thread.
void poolEvalCutActivity(CUTSpool *pool, int32_t id, const double x[], double inf);

// ---- Loading into a subproblem ----
// Bounds and type 1 (linear) at slot, the cut's nonzeros as (row, column)
// entries from nzOffset on.
void poolLoadCutStructure(const CUTSpool *pool, int32_t id, int32_t row, int32_t slot, int64_t nzOffset,
                          int32_t cType[], double cLo[], double cUp[], int32_t jacRow[], int32_t jacCol[]);
void poolLoadCutCoefs(const CUTSpool *pool, int32_t id, int64_t nzOffset, double dst[]);

// ---- Accessors (a missing pool gives 0 or none) ----
int32_t poolGetNumCuts(const CUTSpool *pool);
int64_t poolGetNumNonzeros(const CUTSpool *pool);
int32_t poolGetCapacity(const CUTSpool *pool);
int32_t poolGetNumLocalCuts(const CUTSpool *pool);
int32_t poolGetNumGlobalCuts(const CUTSpool *pool);
const int32_t *poolGetCutIndices(const CUTSpool *pool);
const int64_t *poolGetCutStarts(const CUTSpool *pool);
const double *poolGetCutCoefs(const CUTSpool *pool);
const double *poolGetCutLoBnds(const CUTSpool *pool);
const double *poolGetCutUpBnds(const CUTSpool *pool);
const int32_t *poolGetCutFamilies(const CUTSpool *pool);
const int32_t *poolGetCutScopes(const CUTSpool *pool);
const uint64_t *poolGetCutHashKeys(const CUTSpool *pool);
const int32_t *poolGetCutOrder(const CUTSpool *pool);
double poolGetCutLoBnd(const CUTSpool *pool, int32_t id);
double poolGetCutUpBnd(const CUTSpool *pool, int32_t id);
int32_t poolGetCutScope(const CUTSpool *pool, int32_t id);
int32_t poolGetCutFamily(const CUTSpool *pool, int32_t id);
uint64_t poolGetCutHashKey(const CUTSpool *pool, int32_t id);
// Read at position[id]: they describe the cut after a sort.
double poolGetCutDistance(const CUTSpool *pool, int32_t id);
int32_t poolGetCutViolated(const CUTSpool *pool, int32_t id);
// The nonzero count of a stored row (0 for one not stored).
int32_t poolGetCutNnz(const CUTSpool *pool, int32_t id);
ZV_context *poolGetContext(const CUTSpool *pool);
inline int32_t poolGetMaxHashSize() { return kPoolMaxHashSize; }
inline int32_t poolGetCutsPerBucket() { return kPoolCutsPerBucket; }

// ---- Debug output (standard output; for debugging only) ----
// Every cut in id order: id, scope, hash key and its bucket, bounds, indices
// and coefficients, between banners.
void poolPrintContent(const CUTSpool *pool);
// The ids of every bucket along its chain, one line per bucket, between
// banners.
void poolPrintHashTable(const CUTSpool *pool);
