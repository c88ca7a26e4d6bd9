// The linear-row store: blocks and their list, appended rows, loading into a
// subproblem's linear structure and the debugging dump.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "cuts/linear_row_store.h"
#include "linalg/cut_hash.h"
#include "support/test_support.h"

namespace {

// Owns a row store and frees it at the end of the scope. The defaults are 4 variables and 2 model
// constraints. Copying it would free the same store twice.
struct Store {
  explicit Store(ZV_context *zc, int32_t n = 4, int32_t m = 2) : store(LINCONScreate(n, m, zc)) {}
  ~Store() { LINCONSfree(store); }
  MINLPlincons *store;
};

// A one-row block as the root separators make it.
int32_t addRow(MINLPlincons *store, int32_t family, const std::vector<int32_t> &cols,
               const std::vector<double> &coefs, double lo, double up) {
  const int32_t nnz = static_cast<int32_t>(cols.size());
  // The block comes before its row: it records the store's current ends as its row and entry
  // starts, which is just where the append below puts the data.
  const int32_t id = LINCONSnewBlock(store, family, nnz);
  // Row indices are relative to the appended batch, so a single row uses 0 throughout; the store
  // adds the number of rows it already has.
  const std::vector<int32_t> rows(cols.size(), 0);
  LINCONSappendRows(1, &lo, &up, nnz, rows.data(), cols.data(), coefs.data(), store);
  LINCONSsetBlockHashKey(store, id, nnz, cols.data(), coefs.data());
  return id;
}

TEST(LinearRowStore, BlockArrayGrowsOneSlotBeforeItIsFull) {
  zvtest::ContextFixture zc;
  Store s(zc.get());
  EXPECT_EQ(s.store->blockCapacity, 100);
  EXPECT_EQ(LINCONSgetFirstBlock(s.store), nullptr);
  // Ids count up from 0, and 99 blocks still fit the first 100 slots. The hundredth block, id 99,
  // makes the array grow to 200 although one slot was free.
  for (int32_t k = 0; k < 99; ++k) EXPECT_EQ(addRow(s.store, CUTS_FAMILY_CLIQUE, {k % 4}, {1.0}, -DBL_MAX, 1.0), k);
  EXPECT_EQ(s.store->blockCapacity, 100);
  EXPECT_EQ(addRow(s.store, CUTS_FAMILY_CLIQUE, {0}, {1.0}, -DBL_MAX, 1.0), 99);
  EXPECT_EQ(s.store->blockCapacity, 200);
  // The list runs from the newest block to the oldest, unharmed by the growth.
  int32_t expected = 99;
  // Links are block ids, not pointers, with -1 at the end, so they stay valid when the array
  // moves. A block pointer taken before an append may not.
  for (const LINCONSblock *b = LINCONSgetFirstBlock(s.store); b != nullptr;
       b = b->next < 0 ? nullptr : LINCONSgetBlock(s.store, b->next)) {
    EXPECT_EQ(b->id, expected);
    EXPECT_EQ(LINCONSblockGetRow(b), expected);
    --expected;
  }
  // Reaching -1 shows that the walk met all 100 blocks, none lost or visited twice.
  EXPECT_EQ(expected, -1);
  EXPECT_EQ(LINCONSgetNumActive(s.store), 100);
  EXPECT_EQ(LINCONSgetNumRows(s.store), 100);
}

TEST(LinearRowStore, BlocksPointAtTheirRows) {
  zvtest::ContextFixture zc;
  Store s(zc.get());
  const int32_t first = addRow(s.store, CUTS_FAMILY_KNAPSACK, {0, 2}, {3.0, 4.0}, -DBL_MAX, 5.0);
  const int32_t second = addRow(s.store, CUTS_FAMILY_ZERO_HALF, {1, 2, 3}, {1.0, 1.0, 1.0}, -DBL_MAX, 1.0);
  // The batch-relative zeros became store rows 0 and 1. The first row has two entries, which is
  // why the second block starts at entry 2 in both the index and the coefficient arrays.
  EXPECT_EQ(std::vector<int32_t>(s.store->rowIndex, s.store->rowIndex + 5), (std::vector<int32_t>{0, 0, 1, 1, 1}));
  const LINCONSblock *b = LINCONSgetBlock(s.store, second);
  EXPECT_EQ(LINCONSblockGetNext(b), first);
  EXPECT_EQ(LINCONSblockGetRow(b), 1);
  EXPECT_EQ(LINCONSblockGetIndexStart(b), 2);
  EXPECT_EQ(LINCONSblockGetCoefStart(b), 2);
  EXPECT_EQ(LINCONSblockGetNnz(b), 3);
  EXPECT_EQ(b->family, CUTS_FAMILY_ZERO_HALF);
  const int32_t cols[] = {1, 2, 3};
  const double coefs[] = {1.0, 1.0, 1.0};
  // The key is computed from columns and coefficients alone; the row's bounds do not enter it.
  EXPECT_EQ(LINCONSblockGetHashKey(b), static_cast<uint64_t>(hashCutData(3, cols, coefs)));
  EXPECT_EQ(LINCONSblockGetNext(LINCONSgetBlock(s.store, first)), -1);
  EXPECT_EQ(LINCONSgetNumNnz(s.store), 5);
}

TEST(LinearRowStore, LoadsBehindTheModelRows) {
  zvtest::ContextFixture zc;
  Store s(zc.get(), 4, 2);
  addRow(s.store, CUTS_FAMILY_KNAPSACK, {0, 2}, {3.0, 4.0}, -DBL_MAX, 5.0);
  addRow(s.store, CUTS_FAMILY_CLIQUE, {1, 3}, {1.0, 1.0}, 0.0, 1.0);
  // This is the model's constraint count given at creation, 2, not the number of stored rows. It
  // serves as the offset of the first loaded row.
  const int32_t m = LINCONSgetNumConstraints(s.store);
  std::vector<int32_t> type(4, -1), jacRow(7, -1), jacCol(7, -1);
  std::vector<double> lo(4, 9.0), up(4, 9.0), values(7, 0.0);
  // Rows go behind m = 2 model rows and entries behind 3 model entries, so store row 0 becomes row
  // 2 and its first entry lands in slot 3. The -1 and 9.0 fillers in front must survive.
  LINCONSloadStructure(s.store, m, 3, type.data(), lo.data(), up.data(), jacRow.data(), jacCol.data());
  LINCONSloadCoefs(s.store, 3, values.data());
  EXPECT_EQ(type, (std::vector<int32_t>{-1, -1, 1, 1}));
  EXPECT_EQ(lo, (std::vector<double>{9.0, 9.0, -DBL_MAX, 0.0}));
  EXPECT_EQ(up, (std::vector<double>{9.0, 9.0, 5.0, 1.0}));
  EXPECT_EQ(jacRow, (std::vector<int32_t>{-1, -1, -1, 2, 2, 3, 3}));
  EXPECT_EQ(jacCol, (std::vector<int32_t>{-1, -1, -1, 0, 2, 1, 3}));
  EXPECT_EQ(values, (std::vector<double>{0, 0, 0, 3, 4, 1, 1}));
}

std::string dumpText(const MINLPlincons *store, const char *title) {
  FILE *file = std::tmpfile();
  LINCONSdump(file, store, title);
  // The position after the dump is the length of the text. The rewind must then come before
  // reading, as the stream switches from writing to reading.
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
  std::fclose(file);
  return text;
}

TEST(LinearRowStore, Dump) {
  zvtest::ContextFixture zc;
  Store s(zc.get(), 3, 1);
  addRow(s.store, CUTS_FAMILY_KNAPSACK, {0, 2}, {1.0, -2.5}, -1.0, 4.0);
  // An upper side of 1e21 counts as infinite and is left out of the text, whereas the next row,
  // with no finite side at all, still prints its upper side of DBL_MAX.
  addRow(s.store, CUTS_FAMILY_KNAPSACK, {1}, {1.0}, 0.5, 1e21);
  addRow(s.store, CUTS_FAMILY_KNAPSACK, {2}, {1.0}, -DBL_MAX, DBL_MAX);
  const std::string expected =
      "--- BEGIN DUMP of MINLP linear constraints -----------\n"
      "after the root\n"
      "  Number of variables   = 3\n"
      "  Number of constraints = 3\n"
      "   -1.0000000000000000e+00 <= c[0] <=   4.0000000000000000e+00\n"
      "    5.0000000000000000e-01 <= c[1]\n"
      "                              c[2] <=  1.7976931348623157e+308\n"
      "  Number of nonzeroes = 4\n"
      "  jac[   0,   0] =   1.0000000000000000e+00\n"
      "  jac[   0,   2] =  -2.5000000000000000e+00\n"
      "  jac[   1,   1] =   1.0000000000000000e+00\n"
      "  jac[   2,   2] =   1.0000000000000000e+00\n"
      "---   END DUMP of MINLP linear constraints -----------\n";
  EXPECT_EQ(dumpText(s.store, "after the root"), expected);
  // An empty title drops the title line.
  EXPECT_EQ(dumpText(s.store, "").find("after"), std::string::npos);
}

// The ids of the list from its head.
std::vector<int32_t> listed(MINLPlincons *store) {
  std::vector<int32_t> ids;
  for (const LINCONSblock *b = LINCONSgetFirstBlock(store); b != nullptr;
       b = b->next < 0 ? nullptr : LINCONSgetBlock(store, b->next))
    ids.push_back(LINCONSblockGetId(b));
  return ids;
}

TEST(LinearRowStore, RemovalUnlinksMarksAndCountsWithoutReusingIds) {
  zvtest::ContextFixture zc;
  Store s(zc.get());
  for (int32_t k = 0; k < 4; ++k) addRow(s.store, CUTS_FAMILY_CLIQUE, {k}, {1.0}, -DBL_MAX, 1.0);
  EXPECT_EQ(LINCONScountBlocks(s.store, LINCONSgetFirstBlock(s.store)), 4);
  // Counting starts at the given block and follows the links, so from block 1 it finds 1 and 0.
  EXPECT_EQ(LINCONScountBlocks(s.store, LINCONSgetBlock(s.store, 1)), 2);
  EXPECT_EQ(LINCONScountBlocks(s.store, nullptr), 0);
  // Removal goes by row, not by id; here the two agree because each block has one row and none was
  // removed before.
  LINCONSremoveBlockOfRow(s.store, 1);  // from the middle
  LINCONSremoveBlockOfRow(s.store, 3);  // the head
  LINCONSremoveBlockOfRow(s.store, 9);  // no such row: nothing
  EXPECT_EQ(listed(s.store), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(LINCONSblockGetRemoved(LINCONSgetBlock(s.store, 1)), 1);
  EXPECT_EQ(LINCONSblockGetRemoved(LINCONSgetBlock(s.store, 2)), 0);
  EXPECT_EQ(LINCONSgetNumRemoved(s.store), 2);
  EXPECT_EQ(LINCONSgetNumActive(s.store), 2);
  EXPECT_EQ(LINCONSgetNumRemovals(s.store), 2);
  EXPECT_EQ(LINCONSgetNumRows(s.store), 4);  // the rows stay
  // The new id is 4, not the freed 1 or 3: removed blocks keep their slots, so ids held elsewhere
  // still name the same block.
  EXPECT_EQ(addRow(s.store, CUTS_FAMILY_CLIQUE, {0}, {1.0}, -DBL_MAX, 1.0), 4);
  EXPECT_EQ(listed(s.store), (std::vector<int32_t>{4, 2, 0}));
  // A block that the chain does not hold counts as missing.
  int32_t linked = 3, missing = 0;
  // The caller's counters are updated in place: a block found in the chain lowers the first, one
  // not found raises the second and leaves the chain alone.
  LINCONSunlinkBlock(s.store, LINCONSgetBlock(s.store, 1), s.store->head, &linked, &missing);
  EXPECT_EQ(linked, 3);
  EXPECT_EQ(missing, 1);
  LINCONSunlinkBlock(s.store, LINCONSgetBlock(s.store, 2), s.store->head, &linked, &missing);
  EXPECT_EQ(linked, 2);
  EXPECT_EQ(listed(s.store), (std::vector<int32_t>{4, 0}));
}

TEST(LinearRowStore, HandMadeBlocksLinkInFrontOfTheirOwnChain) {
  zvtest::ContextFixture zc;
  Store s(zc.get());
  LINCONSblock a{}, b{};
  LINCONSinitBlock(&a, 1, 2, 3, 4, 5, CUTS_FAMILY_KNAPSACK);
  EXPECT_EQ(a.next, -1);
  EXPECT_EQ(a.id, -1);
  EXPECT_EQ(a.removed, 0);
  // All bits set marks a block whose key has not been computed yet.
  EXPECT_EQ(a.hashKey, ~uint64_t{0});
  EXPECT_EQ(LINCONSblockGetRowIndexStart(&a), 1);
  EXPECT_EQ(LINCONSblockGetIndexStart(&a), 2);
  EXPECT_EQ(LINCONSblockGetCoefStart(&a), 3);
  int32_t head = -1;
  EXPECT_EQ(LINCONSlinkBlock(s.store, &head, &a), 0);
  // The id handed out follows the store's counts, so the active count is raised by hand to give b
  // the id 1 instead of 0 again.
  LINCONSsetNumActive(s.store, 1);
  EXPECT_EQ(LINCONSlinkBlock(s.store, &head, &b), 1);
  EXPECT_EQ(head, 1);
  EXPECT_EQ(b.next, 0);
  EXPECT_EQ(LINCONSgetFirstBlock(s.store), nullptr);  // the store's own list is untouched
  // The store has no blocks of its own, so the count goes back to 0 before the store is freed.
  LINCONSsetNumActive(s.store, 0);
}

TEST(LinearRowStore, EmptyBlocksAndClearedBlockArrays) {
  zvtest::ContextFixture zc;
  Store s(zc.get());
  addRow(s.store, CUTS_FAMILY_CLIQUE, {0}, {1.0}, -DBL_MAX, 1.0);
  const int32_t empty = LINCONSnewEmptyBlock(s.store);
  const LINCONSblock *b = LINCONSgetBlock(s.store, empty);
  EXPECT_EQ(LINCONSblockGetNnz(b), -1);
  EXPECT_EQ(b->family, 0);
  // The empty block names row 1, the next one to be appended, although the store has only row 0 so
  // far.
  EXPECT_EQ(LINCONSgetBlockRow(s.store, empty), 1);
  LINCONSsetBlockRow(s.store, empty, 0);
  EXPECT_EQ(LINCONSblockGetRow(b), 0);
  const double x[] = {1, 1, 1, 1};
  // At x0 = 1 the row x0 <= 1 is tight, hence distance 0.
  EXPECT_EQ(LINCONSblockDistance(s.store, LINCONSgetBlock(s.store, 0), x, 1e20), 0.0);
  LINCONSsetBlockRow(s.store, empty, 1);
  EXPECT_EQ(LINCONSblockDistance(s.store, b, x, 1e20), DBL_MAX);
  // Removing a block first gives the removal counters a nonzero value, so that the zeros after
  // clearing mean something.
  LINCONSremoveBlockOfRow(s.store, 0);
  // A cleared store starts its blocks afresh: the next one is the only one, id 0.
  LINCONSclearBlocks(s.store);
  EXPECT_EQ(LINCONSgetBlocks(s.store), nullptr);
  EXPECT_EQ(LINCONSgetFirstBlock(s.store), nullptr);
  EXPECT_EQ(LINCONSgetNumRemoved(s.store), 0);
  EXPECT_EQ(LINCONSgetNumRemovals(s.store), 0);
  EXPECT_EQ(addRow(s.store, CUTS_FAMILY_CLIQUE, {1}, {1.0}, -DBL_MAX, 1.0), 0);
  EXPECT_EQ(s.store->blockCapacity, 100);
  EXPECT_EQ(listed(s.store), (std::vector<int32_t>{0}));
  // Clearing drops the blocks but keeps the rows: row 0 is still stored, so block 0 now belongs to
  // row 1 and ids no longer match rows.
  EXPECT_EQ(LINCONSblockGetRow(LINCONSgetFirstBlock(s.store)), 1);
}

TEST(LinearRowStore, LoadingABlockWritesItsRowAndRemovesIt) {
  zvtest::ContextFixture zc;
  Store s(zc.get());
  addRow(s.store, CUTS_FAMILY_KNAPSACK, {0, 2}, {3.0, 4.0}, -DBL_MAX, 5.0);
  const int32_t id = addRow(s.store, CUTS_FAMILY_CLIQUE, {1, 3}, {1.0, -1.0}, 0.0, 1.0);
  std::vector<int32_t> type(4, -1), jacRow(4, -1), jacCol(4, -1);
  std::vector<double> lo(4, 9.0), up(4, 9.0), values(4, 0.0);
  // The target row 3 and entry slot 1 are given by the caller and need not match the block's place
  // in the store.
  LINCONSloadBlock(s.store, id, 3, 1, type.data(), lo.data(), up.data(), jacRow.data(), jacCol.data());
  // The structure call has already taken the block off the list, yet its coefficients can still be
  // read by id, because removal keeps the block and its entries.
  LINCONSloadBlockCoefs(s.store, id, 1, values.data());
  EXPECT_EQ(type, (std::vector<int32_t>{-1, -1, -1, 1}));
  EXPECT_EQ(lo, (std::vector<double>{9, 9, 9, 0}));
  EXPECT_EQ(up, (std::vector<double>{9, 9, 9, 1}));
  EXPECT_EQ(jacRow, (std::vector<int32_t>{-1, 3, 3, -1}));
  EXPECT_EQ(jacCol, (std::vector<int32_t>{-1, 1, 3, -1}));
  EXPECT_EQ(values, (std::vector<double>{0, 1, -1, 0}));
  EXPECT_EQ(listed(s.store), (std::vector<int32_t>{0}));
  EXPECT_EQ(LINCONSgetNumRemovals(s.store), 1);
}

TEST(LinearRowStore, SetRowsReplacesTheRowsWithTheShift) {
  zvtest::ContextFixture zc;
  // A store without rows appends, then shifts.
  Store fresh(zc.get());
  const double lo[] = {-DBL_MAX, 0.0, 1.0}, up[] = {2.0, 3.0, DBL_MAX};
  const int32_t rows[] = {5, 5, 6, 7, 7, 7}, cols[] = {0, 1, 1, 0, 2, 3};
  const double coefs[] = {1, 2, 3, 4, 5, 6};
  // The shift is subtracted from each row index, so 5, 5, 6, 7, 7, 7 with shift 5 are stored as 0,
  // 0, 1, 2, 2, 2.
  LINCONSsetRows(3, 5, lo, up, 6, rows, cols, coefs, fresh.store);
  EXPECT_EQ(std::vector<int32_t>(fresh.store->rowIndex, fresh.store->rowIndex + 6),
            (std::vector<int32_t>{0, 0, 1, 2, 2, 2}));
  // Fewer rows replace them, more rows grow the arrays.
  LINCONSsetRows(1, 2, up, lo, 2, rows + 1, cols + 1, coefs + 1, fresh.store);
  EXPECT_EQ(LINCONSgetNumRows(fresh.store), 1);
  EXPECT_EQ(LINCONSgetNumNnz(fresh.store), 2);
  EXPECT_EQ(LINCONSgetLoBnds(fresh.store)[0], 2.0);
  EXPECT_EQ(std::vector<int32_t>(fresh.store->rowIndex, fresh.store->rowIndex + 2), (std::vector<int32_t>{3, 4}));
  Store grown(zc.get());
  addRow(grown.store, CUTS_FAMILY_KNAPSACK, {0}, {9.0}, -DBL_MAX, 9.0);
  LINCONSsetRows(3, 5, lo, up, 6, rows, cols, coefs, grown.store);
  EXPECT_EQ(LINCONSgetNumRows(grown.store), 3);
  EXPECT_EQ(std::vector<double>(grown.store->rowUp, grown.store->rowUp + 3), (std::vector<double>{2, 3, DBL_MAX}));
  EXPECT_EQ(std::vector<double>(grown.store->coef, grown.store->coef + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // The product and the distances on the replaced rows.
  const double x[] = {1.0, 2.0, 0.5, -1.0};
  // The filler 7 shows that the product overwrites y instead of adding to it. Row 0 gives 1 + 2 *
  // 2 = 5, row 1 gives 3 * 2 = 6, and row 2 gives 4 + 2.5 - 6 = 0.5.
  std::vector<double> y(3, 7.0);
  LINCONSmatVec(grown.store, x, y.data());
  EXPECT_EQ(y, (std::vector<double>{5.0, 6.0, 0.5}));
}

TEST(LinearRowStore, BlockDistanceMeasuresFromTheFiniteBound) {
  zvtest::ContextFixture zc;
  Store s(zc.get());
  const double inf = 1e20;
  // The activity at x is 1 + 2 = 3 throughout. A finite lower side is used first, 3 - 1 = 2, even
  // though the upper side is nearer. Otherwise the upper side counts, 4 - 3 = 1, and a violated
  // one gives a positive distance too, |-2 - 3| = 5. With neither side finite the result is
  // DBL_MAX.
  struct Case {
    double lo, up, distance;
  } cases[] = {{1.0, 4.0, 2.0}, {-DBL_MAX, 4.0, 1.0}, {-1e21, -2.0, 5.0}, {-DBL_MAX, DBL_MAX, DBL_MAX}};
  const double x[] = {1.0, 2.0, 0.0, 0.0};
  for (const Case &c : cases) {
    // The blocks pile up in one store, so each distance must be read from its own row and entry
    // offsets.
    const int32_t id = addRow(s.store, CUTS_FAMILY_KNAPSACK, {0, 1}, {1.0, 1.0}, c.lo, c.up);
    EXPECT_EQ(LINCONSblockDistance(s.store, LINCONSgetBlock(s.store, id), x, inf), c.distance) << id;
  }
}

}  // namespace
