// The cut pool: creation sizes, growth of slots and hash table, row storage
// (also for a very large variable count), the duplicate test, scopes,
// dropping the last cut and loading cuts into a linear structure.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "cut_test_model.h"
#include "linalg/cut_hash.h"
#include "support/test_support.h"

namespace {

using cuttest::addRow;
using cuttest::PoolHolder;

// A context whose model has n variables as far as the pool can tell.
struct SizedContext {
  // Only the variable count is set; no per-variable arrays are built. The destructor body runs
  // before the fixture member is torn down, so the context is released with a count of 0 again.
  explicit SizedContext(int32_t n) { zc->app_n = n; }
  ~SizedContext() { zc->app_n = 0; }
  zvtest::ContextFixture zc;
};

// A value as "%1.6f" writes it.
std::string buffer_of(double v) {
  // DBL_MAX prints as 309 digits, a point and six decimals, 316 characters with the terminator
  // still to come, so 400 bytes hold it.
  char text[400];
  std::snprintf(text, sizeof text, "%1.6f", v);
  return text;
}

// The list returned by the pool is the caller's to release, so its ids are copied out before
// freeInts. The count starts at -1 and is usable here only because the pool sets it, to 0 for an
// empty bucket.
std::vector<int32_t> bucketIds(CUTSpool *pool, uint64_t key) {
  int32_t count = -1;
  int32_t *ids = poolGetHashBucket(pool, key, &count);
  std::vector<int32_t> out(ids, ids + count);
  freeInts(&ids);
  return out;
}

// The bucket count is the requested hash size held between 1 and 100, and the pool starts with ten
// cut slots per bucket. A request of 1024 gives 100 buckets and 1000 slots, 7 gives 7 and 70, and
// 0 still gives 1 and 10.
TEST(CutPool, CreationSizes) {
  struct Case {
    int32_t hashSize, buckets, capacity;
  };
  for (const Case &c : {Case{1024, 100, 1000}, Case{100, 100, 1000}, Case{7, 7, 70}, Case{0, 1, 10}}) {
    SCOPED_TRACE(c.hashSize);
    SizedContext sized(4);
    PoolHolder pool(sized.zc.get(), c.hashSize);
    EXPECT_EQ(pool->numBuckets, c.buckets);
    EXPECT_EQ(poolGetCapacity(pool.get()), c.capacity);
    EXPECT_EQ(pool->n, 4);
    EXPECT_EQ(poolGetNumCuts(pool.get()), 0);
    EXPECT_EQ(poolGetNumNonzeros(pool.get()), 0);
  }
}

// Cut i of the growth test: a short row whose key differs from cut to cut.
uint64_t storeKeyedCut(CUTSpool *pool, int32_t i) {
  // The first column lies in 0..4 and the second in 5..7, so the two differ for every i and fit
  // the test's eight variables.
  const std::vector<int32_t> cols{i % 5, 5 + i % 3};
  const std::vector<double> coefs{1.0 + i, 2.0};
  const uint64_t key = static_cast<uint64_t>(hashCutData(2, cols.data(), coefs.data()));
  int32_t id = -1;
  // The id comes first and the row second: the keyed add reserves the slot and files it in the
  // table, then poolSetCutRow fills that slot. The upper side i and the coefficient 1 + i let the
  // test recognize each row later.
  EXPECT_EQ(poolAddCutWithKey(pool, &id, key), 0);
  EXPECT_EQ(id, i);
  poolSetCutRow(pool, 2, id, cols.data(), coefs.data(), -DBL_MAX, i);
  return key;
}

// 100 buckets come with 1000 slots, so cut number 1001 is the one that forces growth to 2000 slots
// and 200 buckets. A bucket is the key modulo the bucket count, so ids must be filed again: key
// 150 belongs in bucket 50 of 100 but in bucket 150 of 200.
TEST(CutPool, GrowthKeepsEveryKeyFindable) {
  SizedContext sized(8);
  PoolHolder pool(sized.zc.get(), 100);
  std::vector<uint64_t> keys;
  for (int32_t i = 0; i < 1000; ++i) keys.push_back(storeKeyedCut(pool.get(), i));
  EXPECT_EQ(poolGetCapacity(pool.get()), 1000);
  EXPECT_EQ(pool->numBuckets, 100);
  keys.push_back(storeKeyedCut(pool.get(), 1000));
  EXPECT_EQ(poolGetCapacity(pool.get()), 2000);
  EXPECT_EQ(pool->numBuckets, 200);
  for (int32_t i = 0; i <= 1000; ++i) {
    // Different keys can share a bucket, so the test asks whether the id is among those returned
    // and not whether it is the only one.
    const std::vector<int32_t> ids = bucketIds(pool.get(), keys[i]);
    EXPECT_NE(std::find(ids.begin(), ids.end(), i), ids.end()) << "cut " << i;
    EXPECT_EQ(poolHasHashKey(pool.get(), keys[i]), 1);
  }
  // Every row survived the growth.
  for (int32_t i = 0; i <= 1000; ++i) {
    // A wrong count stops the test here, before rowStart is used as an index into the
    // coefficients.
    ASSERT_EQ(poolGetCutNnz(pool.get(), i), 2);
    EXPECT_EQ(pool->coef[pool->rowStart[i]], 1.0 + i);
    EXPECT_EQ(poolGetCutUpBnd(pool.get(), i), i);
  }
  // No empty bucket holds a chain.
  for (int32_t b = 0; b < pool->numBuckets; ++b) {
    // An id of -1 marks an empty bucket. Its firstNode must be -1 as well, or a walk along the
    // chain would reach ids that the bucket does not hold.
    if (pool->buckets[b].id != -1) continue;
    EXPECT_EQ(pool->buckets[b].firstNode, -1) << "bucket " << b;
  }
}

// With ten buckets the keys 3, 13 and 23 all fall into bucket 3, so a lookup by any of them
// returns the same three ids in the order they were added.
TEST(CutPool, BucketsKeepInsertionOrderAndAddCutsGrowsInSteps) {
  SizedContext sized(3);
  PoolHolder pool(sized.zc.get(), 10);
  int32_t id = -1;
  for (int k = 0; k < 3; ++k) poolAddCutWithKey(pool.get(), &id, 23);  // bucket 3
  EXPECT_EQ(bucketIds(pool.get(), 3), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(bucketIds(pool.get(), 13), (std::vector<int32_t>{0, 1, 2}));
  int32_t count = -1;
  EXPECT_EQ(poolGetHashBucket(pool.get(), 4, &count), nullptr);  // an empty bucket
  EXPECT_EQ(count, 0);
  EXPECT_EQ(poolHasHashKey(pool.get(), 4), 0);
  // Key 3 was not stored, only 23 was, yet the answer is 1: poolHasHashKey tells whether the key's
  // bucket is occupied, not whether this exact key is present. A hit therefore still needs a
  // comparison of the rows.
  EXPECT_EQ(poolHasHashKey(pool.get(), 3), 1);
  std::vector<int32_t> ids(2500);
  ASSERT_EQ(poolAddCuts(pool.get(), 2500, ids.data()), 0);
  EXPECT_EQ(ids.front(), 3);
  EXPECT_EQ(ids.back(), 2502);
  // 2503 cuts must fit into 100 slots. Growth goes by 1000 slots and 100 buckets a step, so 1100
  // and 2100 are too few and the third step ends at 3100 slots and 310 buckets.
  EXPECT_EQ(poolGetCapacity(pool.get()), 100 + 3000);
  EXPECT_EQ(pool->numBuckets, 10 + 300);
  // Cuts appended without a key are not filed.
  int32_t total = 0;
  for (int32_t b = 0; b < pool->numBuckets; ++b) total += pool->buckets[b].id != -1 ? 1 : 0;
  // The three keyed cuts share key 23 and so still share one bucket after the growth, which makes
  // one occupied bucket in total.
  EXPECT_EQ(total, 1);
  // Without its table a pool finds nothing, and files the next keyed cut anew.
  poolFreeHashTable(pool.get());
  // All ones is the key that a fresh slot carries, so this lookup would go wrong if unset keys
  // counted as stored ones.
  EXPECT_EQ(poolHasHashKey(pool.get(), ~uint64_t{0}), 0);
  poolAddCutWithKey(pool.get(), &id, 42);
  EXPECT_EQ(bucketIds(pool.get(), 42), (std::vector<int32_t>{id}));
}

// A fresh slot holds recognizable defaults: start -1 for a row not stored yet, a key of all ones,
// infinite sides and distance as DBL_MAX, and 0 for family, scope and length.
TEST(CutPool, FreshSlotsAndMissingPool) {
  SizedContext sized(2);
  PoolHolder pool(sized.zc.get(), 10);
  int32_t id = -1;
  ASSERT_EQ(poolAddCut(pool.get(), &id), 0);
  EXPECT_EQ(pool->rowStart[id], -1);
  EXPECT_EQ(poolGetCutHashKey(pool.get(), id), ~uint64_t{0});
  EXPECT_EQ(poolGetCutLoBnd(pool.get(), id), -DBL_MAX);
  EXPECT_EQ(poolGetCutUpBnd(pool.get(), id), DBL_MAX);
  EXPECT_EQ(poolGetCutDistance(pool.get(), id), DBL_MAX);
  EXPECT_EQ(poolGetCutFamily(pool.get(), id), 0);
  EXPECT_EQ(poolGetCutScope(pool.get(), id), 0);
  EXPECT_EQ(poolGetCutNnz(pool.get(), id), 0);

  // A null pool gets an answer from each function: the two plain adds return -1, the keyed add
  // returns 0, the counts read as 0 and the arrays as null.
  EXPECT_EQ(poolAddCut(nullptr, &id), -1);
  EXPECT_EQ(poolAddCuts(nullptr, 2, &id), -1);
  EXPECT_EQ(poolAddCutWithKey(nullptr, &id, 5), 0);
  EXPECT_EQ(poolGetNumCuts(nullptr), 0);
  EXPECT_EQ(poolGetNumNonzeros(nullptr), 0);
  EXPECT_EQ(poolGetCapacity(nullptr), 0);
  EXPECT_EQ(poolGetNumLocalCuts(nullptr), 0);
  EXPECT_EQ(poolGetCutStarts(nullptr), nullptr);
  EXPECT_EQ(poolGetCutCoefs(nullptr), nullptr);
}

// Three short cuts over three million variables: the pool's memory follows
// what it stores, and 64-bit sizes keep the arithmetic exact.
TEST(CutPool, ManyVariablesStoreShortCuts) {
  // The 1000 initial slots times three million variables make 3,000,000,000 dense entries, more
  // than a 32-bit signed integer can hold.
  constexpr int32_t n = 3000000;
  SizedContext sized(n);
  PoolHolder pool(sized.zc.get(), 1024);
  const std::vector<std::vector<int32_t>> cols{{0, n - 1}, {1234567}, {5, 2999998, 2999999}};
  const std::vector<std::vector<double>> coefs{{1.0, -1.0}, {2.5}, {1.0, 2.0, 3.0}};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(addRow(pool.get(), cols[k], coefs[k], -DBL_MAX, k + 1.0), k);
  EXPECT_EQ(poolGetNumNonzeros(pool.get()), 6);
  // The limit of 1,048,576 entries is below the variable count, so the pool cannot have reserved
  // room for even one dense row.
  EXPECT_LT(pool->nonzeroCapacity, int64_t{1} << 20);
  for (int k = 0; k < 3; ++k) {
    const int64_t start = poolGetCutStarts(pool.get())[k];
    const int32_t nnz = poolGetCutNnz(pool.get(), k);
    EXPECT_EQ(std::vector<int32_t>(pool->colIndex + start, pool->colIndex + start + nnz), cols[k]);
    EXPECT_EQ(std::vector<double>(pool->coef + start, pool->coef + start + nnz), coefs[k]);
    // Rows lie back to back, and the start behind a row is also its end. Here the starts are 0, 2,
    // 3 and 6, so one entry more than the number of cuts is in use.
    EXPECT_EQ(poolGetCutStarts(pool.get())[k + 1], start + nnz);
  }
}

// Rows match by column and not by position, and infinite sides match whatever number stands for
// them, as -1e30 and -DBL_MAX do. A difference of 1e-12 in a finite side or a coefficient is
// already enough to make two cuts distinct.
TEST(CutPool, DuplicateTest) {
  const double inf = cuttest::kInf;
  struct Case {
    const char *name;
    std::vector<int32_t> candIdx;
    std::vector<double> candCoefs;
    double candLo, candUp, poolLo, poolUp;
    int expected;
  };
  const std::vector<int32_t> poolIdx{1, 4, 2};
  const std::vector<double> poolCoefs{1.0, -2.0, 0.5};
  const std::vector<Case> cases = {
      {"same row, lower sides both infinite", {1, 4, 2}, {1.0, -2.0, 0.5}, -1e30, 5.0, -DBL_MAX, 5.0, 1},
      {"same row in another order", {2, 1, 4}, {0.5, 1.0, -2.0}, -DBL_MAX, 5.0, -DBL_MAX, 5.0, 1},
      {"upper sides 1e-12 apart", {1, 4, 2}, {1.0, -2.0, 0.5}, -DBL_MAX, 5.0 + 1e-12, -DBL_MAX, 5.0, 0},
      {"one lower side finite", {1, 4, 2}, {1.0, -2.0, 0.5}, 0.0, 5.0, -DBL_MAX, 5.0, 0},
      {"both sides infinite", {1, 4, 2}, {1.0, -2.0, 0.5}, -DBL_MAX, DBL_MAX, -inf, inf, 1},
      {"a coefficient 1e-12 off", {1, 4, 2}, {1.0, -2.0 + 1e-12, 0.5}, -DBL_MAX, 5.0, -DBL_MAX, 5.0, 0},
      {"another column", {1, 4, 3}, {1.0, -2.0, 0.5}, -DBL_MAX, 5.0, -DBL_MAX, 5.0, 0},
      {"fewer nonzeros", {1, 4}, {1.0, -2.0}, -DBL_MAX, 5.0, -DBL_MAX, 5.0, 0},
  };
  SizedContext sized(6);
  PoolHolder pool(sized.zc.get(), 10);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Candidate and pool arguments alternate: the lower sides come as a pair, then the upper
    // sides, and the coefficient arrays follow the pool's indices. Swapping two of the same type
    // would still compile.
    EXPECT_EQ(poolIsDuplicateCut(pool.get(), sized.zc.get(), 6, static_cast<int32_t>(c.candIdx.size()), 3,
                                 c.candIdx.data(), c.candLo, c.poolLo, c.candUp, c.poolUp, inf, poolIdx.data(),
                                 c.candCoefs.data(), poolCoefs.data()),
              c.expected);
    // The work vector belongs to the pool and is reused from case to case, so it must be back to
    // zero after every comparison, including one that ended early on a mismatch.
    for (int32_t j = 0; j < 6; ++j) ASSERT_EQ(pool->work[j], 0.0) << "work entry " << j;
  }
}

TEST(CutPool, ScopesCountAndUnknownOnesAreReported) {
  SizedContext sized(2);
  PoolHolder pool(sized.zc.get(), 10);
  std::vector<int32_t> ids(8);
  poolAddCuts(pool.get(), 8, ids.data());
  poolSetCutScope(pool.get(), 0, CUTS_SCOPE_LOCAL);
  poolSetCutScope(pool.get(), 1, CUTS_SCOPE_GLOBAL);
  poolSetCutScope(pool.get(), 2, CUTS_SCOPE_GLOBAL);
  testing::internal::CaptureStdout();
  // The unknown scope is reported but stored all the same. It enters neither count, and the
  // untouched cuts 3 to 6 with scope 0 do not either.
  poolSetCutScope(pool.get(), 7, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: scope 3 of cut 7 is unknown.\n");
  EXPECT_EQ(poolGetCutScope(pool.get(), 7), 3);
  EXPECT_EQ(poolGetNumLocalCuts(pool.get()), 1);
  EXPECT_EQ(poolGetNumGlobalCuts(pool.get()), 2);
}

TEST(CutPool, DroppingTheLastCutRestoresThePool) {
  SizedContext sized(4);
  PoolHolder pool(sized.zc.get(), 10);
  addRow(pool.get(), {0, 1}, {1.0, 1.0}, -DBL_MAX, 1.0);
  // A stored, keyed, local cut taken back.
  int32_t id = -1;
  // This cut touches everything that a drop has to undo: the table entry, the local count and
  // three nonzeros on top of the first row's two.
  poolAddCutWithKey(pool.get(), &id, 4);
  poolSetCutScope(pool.get(), id, CUTS_SCOPE_LOCAL);
  poolSetCutRow(pool.get(), 3, id, std::vector<int32_t>{1, 2, 3}.data(), std::vector<double>{4, 5, 6}.data(), 0, 9);
  poolDropLastCut(pool.get());
  EXPECT_EQ(poolGetNumCuts(pool.get()), 1);
  EXPECT_EQ(poolGetNumNonzeros(pool.get()), 2);
  EXPECT_EQ(poolGetNumLocalCuts(pool.get()), 0);
  EXPECT_EQ(poolHasHashKey(pool.get(), 4), 0);
  EXPECT_EQ(poolGetCutStarts(pool.get())[1], 2);  // the first row ends where it did
  // A pending cut taken back before its row was stored.
  poolAddCut(pool.get(), &id);
  // Entry 1 is both the end of row 0 and the start of cut 1. The pending cut overwrites it with
  // -1, so the drop has to put the 2 back or row 0 would lose its end.
  EXPECT_EQ(poolGetCutStarts(pool.get())[1], -1);
  poolDropLastCut(pool.get());
  EXPECT_EQ(poolGetCutStarts(pool.get())[1], 2);
  // The next row goes right behind the first one.
  EXPECT_EQ(addRow(pool.get(), {3}, {7.0}, -DBL_MAX, 2.0), 1);
  EXPECT_EQ(poolGetCutStarts(pool.get())[1], 2);
  EXPECT_EQ(poolGetCutStarts(pool.get())[2], 3);
  EXPECT_EQ(pool->coef[0], 1.0);
  // The new coefficient lands at position 2, where the dropped row had its 4.0, so the space is
  // used again.
  EXPECT_EQ(pool->coef[2], 7.0);
}

// Only cut 1 is loaded. Its type and sides go to entry 3, and its three nonzeros go to entries 2
// to 4 under row number 2, behind the two places of cut 0. The fill values -1 and 0 show that
// nothing else was written.
TEST(CutPool, LoadsCutsIntoALinearStructure) {
  SizedContext sized(5);
  PoolHolder pool(sized.zc.get(), 10);
  addRow(pool.get(), {0, 4}, {1.0, -1.0}, -DBL_MAX, 3.0);
  addRow(pool.get(), {1, 2, 3}, {2.0, 3.0, 4.0}, 1.0, 8.0);
  std::vector<int32_t> type(4, -1), jacRow(7, -1), jacCol(7, -1);
  std::vector<double> lo(4, 0.0), up(4, 0.0), values(7, 0.0);
  poolLoadCutStructure(pool.get(), 1, 2, 3, 2, type.data(), lo.data(), up.data(), jacRow.data(), jacCol.data());
  poolLoadCutCoefs(pool.get(), 1, 2, values.data());
  EXPECT_EQ(type, (std::vector<int32_t>{-1, -1, -1, 1}));
  EXPECT_EQ(lo[3], 1.0);
  EXPECT_EQ(up[3], 8.0);
  EXPECT_EQ(jacRow, (std::vector<int32_t>{-1, -1, 2, 2, 2, -1, -1}));
  EXPECT_EQ(jacCol, (std::vector<int32_t>{-1, -1, 1, 2, 3, -1, -1}));
  EXPECT_EQ(values, (std::vector<double>{0, 0, 2, 3, 4, 0, 0}));
}

TEST(CutPool, OutOfMemoryAtCreationLeavesNothingBehind) {
  SizedContext sized(5);
  zvtest::OutputCapture quiet(sized.zc.get());
  // The limits let creation fail at its very first allocation and at two later points, when part
  // of the pool already exists.
  for (long allowed : {0L, 3L, 9L}) {
    zvtest::ForcedAllocationFailure failure(allowed);
    try {
      CUTSpool *pool = poolCreate(sized.zc.get(), nullptr, CUTS_POOL_OWN, 100);
      ADD_FAILURE() << "created with " << allowed << " allocations";
      // This is reached only if creation succeeded against expectation. poolFree takes the pool's
      // contents, and the record itself is released separately.
      poolFree(pool);
      void *record = pool;
      freeBytes(&record);
    } catch (const ZvFatalError &e) {
      EXPECT_EQ(e.code, -503);
    }
  }
}

// Two cuts, the second with its key in the table, and one cut under the
// same key: the content shows each cut's key and bucket, the table each
// bucket's chain.
TEST(CutPool, DebugPrintersShowTheCutsAndTheTable) {
  SizedContext sized(4);
  PoolHolder pool(sized.zc.get(), 3);
  addRow(pool.get(), {0, 2}, {1.0, -2.5}, -DBL_MAX, 4.0);
  poolSetCutScope(pool.get(), 0, CUTS_SCOPE_GLOBAL);
  const int32_t cols[] = {1};
  const double coefs[] = {0.5};
  const uint64_t key = static_cast<uint64_t>(hashCutData(1, cols, coefs));
  int32_t id = -1;
  poolAddCutWithKey(pool.get(), &id, key);
  poolSetCutRow(pool.get(), 1, id, cols, coefs, 0.0, 1.0);
  poolAddCutWithKey(pool.get(), &id, key);  // a second id in the same bucket
  const uint64_t firstKey = pool->hashKey[0];
  // The third cut is filed under a key but has no row, and the printed key is still the unset one:
  // a slot's own key comes with its row, not with the filing.
  const std::string unset = std::to_string(~uint64_t{0});
  testing::internal::CaptureStdout();
  poolPrintContent(pool.get());
  const std::string content = testing::internal::GetCapturedStdout();
  // The printed bucket is plain arithmetic on the slot's key and does not prove that the cut is
  // filed there. For the unset key, 2^64 - 1 is divisible by 3, so cut 2 shows bucket 0 wherever
  // its id really sits.
  const std::string expected =
      "<=======================>\n===> POOL CONTENT <===\n<=======================>\n"
      "CUT 0, SCOPE 2, HASHKEY " + std::to_string(firstKey) + ", hashTab id " + std::to_string(firstKey % 3) + "\n"
      "Lower bound -" + std::string(buffer_of(DBL_MAX)) + ", upper bound 4.000000\n"
      "Variable indices :0 2\nCoefficients :1.000000 -2.500000\n--------------------\n"
      "CUT 1, SCOPE 0, HASHKEY " + std::to_string(key) + ", hashTab id " + std::to_string(key % 3) + "\n"
      "Lower bound 0.000000, upper bound 1.000000\n"
      "Variable indices :1\nCoefficients :0.500000\n--------------------\n"
      "CUT 2, SCOPE 0, HASHKEY " + unset + ", hashTab id " + std::to_string(~uint64_t{0} % 3) + "\n"
      "Lower bound -" + std::string(buffer_of(DBL_MAX)) + ", upper bound " + buffer_of(DBL_MAX) + "\n"
      "Variable indices :\nCoefficients :\n--------------------\n"
      "<=======================>\n";
  EXPECT_EQ(content, expected);
  testing::internal::CaptureStdout();
  poolPrintHashTable(pool.get());
  const std::string table = testing::internal::GetCapturedStdout();
  std::string buckets;
  // Cut 0 was stored without being filed and so is missing from the table. The bucket of the
  // shared key lists ids 1 and 2, and an empty bucket prints just its line end and the rule.
  for (uint64_t b = 0; b < 3; ++b) buckets += (b == key % 3 ? std::string("1 2 ") : std::string()) + "\n--------------------\n";
  EXPECT_EQ(table, "<==============================================>\n"
                   "===============> HASHTABLE <===================\n"
                   "<==============================================>\n" +
                       buckets + "<==============================================>\n");
}

}  // namespace
