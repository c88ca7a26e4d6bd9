// Sparse line matrices of the presolve: construction with duplicates and
// masks, transposes, sums, appended lines, room and the in-place line edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "context/alloc.h"
#include "presolve/problem/compressed_matrix.h"
#include "support/test_support.h"

namespace {

using Entry = std::tuple<int32_t, int32_t, double>;  // line, minor, value
using Entries = std::vector<Entry>;
using I = std::vector<int32_t>;
using V = std::vector<double>;

// Reads only from start to end of each line, so spare slots never show up and matrices with
// different room compare equal.
Entries entriesOf(const CompressedMatrix *m) {
  Entries out;
  for (int32_t k = 0; k < m->nMajor; ++k) {
    for (int64_t p = m->lines[k].start; p < m->lines[k].end; ++p) out.emplace_back(k, m->minor[p], m->values[p]);
  }
  return out;
}

// Sorting by line and then minor index restores the order in which entriesOf reads a matrix with
// ascending lines, so the two results can be compared directly.
Entries transposed(Entries e) {
  for (Entry &x : e) x = Entry{std::get<1>(x), std::get<0>(x), std::get<2>(x)};
  std::sort(e.begin(), e.end());
  return e;
}

// Every line inside the slots, lines in order, nnz the sum of the lengths.
void expectSoundLayout(const CompressedMatrix *m) {
  int64_t nnz = 0;
  for (int32_t k = 0; k < m->nMajor; ++k) {
    EXPECT_LE(m->lines[k].start, m->lines[k].end) << "line " << k;
    // The gap up to the next start is the room of line k, so lines may leave slots unused but
    // never overlap.
    EXPECT_LE(m->lines[k].end, m->lines[k + 1].start) << "line " << k;
    // Strictly ascending indices also rule out a duplicate within a line.
    for (int64_t p = m->lines[k].start + 1; p < m->lines[k].end; ++p) EXPECT_LT(m->minor[p - 1], m->minor[p]);
    nnz += m->lines[k].end - m->lines[k].start;
  }
  EXPECT_LE(m->lines[m->nMajor].start, m->capacity);
  EXPECT_EQ(m->nnz, nnz);
}

// The fixture owns every matrix passed through keep and frees it in TearDown, while the context
// that allocated it still exists.
class Matrix : public ::testing::Test {
 protected:
  // Rows 0 and 2 of a 3 x 4 matrix; the entry (2, 2) has a masked index and
  // (0, 1) comes twice.
  CompressedMatrix *sample(int32_t spare = 2) {
    // The mask is indexed by column, so mask[2] = 1 drops the entry 6.0. The two entries at (0, 1)
    // add up to 3.0.
    const I rows{0, 0, 0, 2, 2}, cols{1, 1, 3, 0, 2}, mask{0, 0, 1, 0};
    const V vals{1.0, 2.0, 4.0, 5.0, 6.0};
    return keep(newCompressedMatrix(zc.get(), 3, 4, 5, vals.data(), cols.data(), 1.0, rows.data(), spare, mask.data()));
  }
  CompressedMatrix *keep(CompressedMatrix *m) {
    owned.push_back(m);
    return m;
  }
  void TearDown() override {
    for (CompressedMatrix *m : owned) freeCompressedMatrix(m);
  }

  zvtest::ContextFixture zc;
  std::vector<CompressedMatrix *> owned;
};

TEST_F(Matrix, SumsDuplicatesLeavesOutMaskedEntriesAndGivesEmptyLinesNoRoom) {
  const CompressedMatrix *m = sample();
  EXPECT_EQ(entriesOf(m), (Entries{{0, 1, 3.0}, {0, 3, 4.0}, {2, 0, 5.0}}));
  EXPECT_EQ(m->nnz, 3);
  // Three lines with 2 spare slots each, plus the four unmasked entries as given: the duplicate
  // still counts here although nnz is 3.
  EXPECT_EQ(m->capacity, 3 * 2 + 4);  // masked entries do not count
  EXPECT_EQ(spareRoom(m, 0), 2);
  EXPECT_EQ(spareRoom(m, 1), 0);  // between two lines with entries
  EXPECT_EQ(spareRoom(m, 2), 2);
  expectSoundLayout(m);

  // Without a values array the pattern is kept and its values are 0.
  const CompressedMatrix *pattern = keep(newCompressedMatrix(zc.get(), 2, 2, 2, nullptr, I{1, 0}.data(), 1.0,
                                                             I{0, 1}.data(), 0, nullptr));
  EXPECT_EQ(entriesOf(pattern), (Entries{{0, 1, 0.0}, {1, 0, 0.0}}));
  const CompressedMatrix *empty = keep(newCompressedMatrix(zc.get(), 3, 3, 0, nullptr, nullptr, 1.0, nullptr, 0, nullptr));
  EXPECT_EQ(empty->nnz, 0);
  expectSoundLayout(empty);
}

TEST_F(Matrix, TransposingTwiceGivesTheSameEntries) {
  const CompressedMatrix *m = sample();
  const CompressedMatrix *t = keep(transposeCompressedMatrix(zc.get(), m));
  EXPECT_EQ(t->nMajor, 4);
  EXPECT_EQ(entriesOf(t), transposed(entriesOf(m)));
  EXPECT_EQ(spareRoom(t, 2), 2);  // an empty line gets room(0) here
  expectSoundLayout(t);
  const CompressedMatrix *tt = keep(transposeCompressedMatrix(zc.get(), t));
  EXPECT_EQ(entriesOf(tt), entriesOf(m));
  expectSoundLayout(tt);
}

TEST_F(Matrix, SumKeepsEveryIndexOfEitherMatrixWithItsOrigin) {
  const CompressedMatrix *a = sample();
  const CompressedMatrix *b = keep(newCompressedMatrix(zc.get(), 3, 4, 2, V{-3.0, 1.0}.data(), I{1, 2}.data(), 1.0,
                                                       I{0, 1}.data(), 0, nullptr));
  int32_t *origin = nullptr;
  const CompressedMatrix *s = keep(addCompressedMatrices(zc.get(), a, b, &origin, 1, 1.0));
  // The entry (0, 1) is 3 - 3 = 0 and stays as an explicit zero, because the sum keeps the union
  // of both patterns.
  EXPECT_EQ(entriesOf(s), (Entries{{0, 1, 0.0}, {0, 3, 4.0}, {1, 2, 1.0}, {2, 0, 5.0}}));
  std::vector<int32_t> origins;
  for (int32_t k = 0; k < s->nMajor; ++k) {
    // origin is indexed by slot of the sum, not by entry number, so it must be walked with the
    // line bounds.
    for (int64_t p = s->lines[k].start; p < s->lines[k].end; ++p) origins.push_back(origin[p]);
  }
  // The codes are 0 for an entry of a alone, 1 for b alone and 2 for both.
  EXPECT_EQ(origins, (I{2, 0, 1, 0}));
  expectSoundLayout(s);
  freeInts(&origin);
}

TEST_F(Matrix, AppendedLinesFollowTheOldOnesAndGrownLinesHaveTheirRoom) {
  CompressedMatrix *m = sample(0);
  const Entries before = entriesOf(m);
  appendLines(zc.get(), m, 2, 3, V{1.0, 2.0, 0.5}.data(), I{0, 0, 3}.data(), I{4, 4, 4}.data());
  EXPECT_EQ(m->nMajor, 5);
  Entries expected = before;
  expected.emplace_back(4, 0, 3.0);
  expected.emplace_back(4, 3, 0.5);
  EXPECT_EQ(entriesOf(m), expected);
  expectSoundLayout(m);

  const I extra{0, 3, 1, 0, 2};
  growLines(zc.get(), m, extra.data());
  EXPECT_EQ(entriesOf(m), expected);
  // The room asked for is a minimum for each line; the entries must come through unchanged even if
  // their slots move.
  for (int32_t k = 0; k < 5; ++k) EXPECT_GE(spareRoom(m, k), extra[k]) << "line " << k;
  expectSoundLayout(m);
}

TEST_F(Matrix, LineEditsMergeIntoTheLineAndDropCancelledEntries) {
  struct Case {
    const char *name;
    int32_t op;  // 0 replaceEntryPair(a, b), 1 addToEntry(a), 2 eliminateWithRow
    int32_t a, b;
    double delta;
    Entries line0;
  };
  // Line 0 holds x1 (3) and x3 (4); the row x1 2 + x2 - x3 = rhs is
  // substituted for x1 (factor 3): x2 gets -1.5, x3 gets 4 + 1.5.
  const std::vector<Case> cases{
      {"replace by a present entry", 0, 1, 3, 2.0, {{0, 3, 6.0}}},
      {"replace by an absent entry", 0, 1, 2, 0.5, {{0, 2, 0.5}, {0, 3, 4.0}}},
      {"replace with a tiny delta", 0, 1, 2, 1e-9, {{0, 3, 4.0}}},
      {"add to an entry", 1, 1, 0, 1.0, {{0, 1, 4.0}, {0, 3, 4.0}}},
      {"add cancelling an entry", 1, 3, 0, -4.0, {{0, 1, 3.0}}},
      {"eliminate with a row", 2, 0, 0, 3.0, {{0, 2, -1.5}, {0, 3, 5.5}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The edits work in place, so each case starts from a new matrix; its two spare slots leave
    // room for an inserted index.
    CompressedMatrix *m = sample();
    int64_t len = 0;
    if (c.op == 0) len = replaceEntryPair(zc.get(), m, 0, c.a, c.b, c.delta, 1e-6);
    if (c.op == 1) len = addToEntry(zc.get(), m, 0, c.a, c.delta, 1e-6);
    if (c.op == 2) {
      len = eliminateWithRow(zc.get(), m, 0, 0, 3, I{1, 2, 3}.data(), c.delta, 1e-9, V{2.0, 1.0, -1.0}.data());
    }
    Entries expected = c.line0;
    expected.emplace_back(2, 0, 5.0);
    EXPECT_EQ(entriesOf(m), expected);
    EXPECT_EQ(len, static_cast<int64_t>(c.line0.size()));
    expectSoundLayout(m);
  }
  // A merge that does not fit the line's room changes nothing.
  CompressedMatrix *tight = sample(0);
  const Entries before = entriesOf(tight);
  EXPECT_EQ(addToEntry(zc.get(), tight, 0, 2, 1.0, 1e-6), -1);
  EXPECT_EQ(entriesOf(tight), before);
}

TEST_F(Matrix, ClearedLineHandsItsSlotsToTheLineBefore) {
  CompressedMatrix *m = sample();
  const int32_t roomBefore = spareRoom(m, 1);
  clearLine(m, 2);
  EXPECT_EQ(entriesOf(m), (Entries{{0, 1, 3.0}, {0, 3, 4.0}}));
  EXPECT_EQ(spareRoom(m, 2), 0);
  EXPECT_EQ(spareRoom(m, 1), roomBefore + 3);
  expectSoundLayout(m);
}

TEST(BinarySearch, FindsTheKeyOrItsInsertionPlace) {
  const I a{2, 4, 6};
  EXPECT_EQ(binarySearchInt(5, a.data(), 0), 0);
  // A missing key gives the place that keeps the array sorted: 5 goes before 6 at 2, and 7 goes to
  // the end at 3, the array's length.
  for (const auto &[key, pos] : std::vector<std::pair<int32_t, int64_t>>{{5, 2}, {4, 1}, {1, 0}, {7, 3}}) {
    EXPECT_EQ(binarySearchInt(key, a.data(), 3), pos) << "key " << key;
  }
}

TEST_F(Matrix, SparseRowCopiesTheUnmaskedEntriesOfALine) {
  const CompressedMatrix *m = sample();
  SparseRow row = newSparseRow(zc.get(), 1);
  fillSparseRowFromLine(zc.get(), m, 0, &row, I{0, 0, 0, 0}.data(), 1);
  EXPECT_EQ(row.indices[0], 3);
  EXPECT_EQ(row.values[0], 4.0);
  freeSparseRow(&row);
  EXPECT_EQ(row.indices, nullptr);
  // A row of size zero holds null pointers, the same state freeSparseRow leaves in indices.
  const SparseRow none = newSparseRow(zc.get(), 0);
  EXPECT_EQ(none.indices, nullptr);
  EXPECT_EQ(none.values, nullptr);
}

}  // namespace
