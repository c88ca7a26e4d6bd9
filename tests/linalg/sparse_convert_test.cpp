/*
 * Feeds small coordinate matrices to the conversions to compressed rows and to the expansion of a
 * stored triangle, and compares the results with hand-written arrays or a slow reference.
 * convert() sizes the output arrays for cooToCsr and returns them together, while cooToCsrSorted
 * is called directly on raw arrays. checkExpansion() turns a list of rows into compressed arrays,
 * runs the pattern step and then the value step, and reads both back into a dense matrix.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "linalg/random.h"
#include "linalg/sparse_convert.h"
#include "support/test_support.h"

namespace {

struct Csr {
  std::vector<int64_t> rowStart, perm;
  std::vector<int32_t> cols;
  int64_t nnz = -1;
};

Csr convert(ZV_context *zc, int32_t sortRows, int32_t checkDuplicates, int32_t nrows, int32_t ncols,
            const std::vector<int64_t> &rows, const std::vector<int64_t> &cols) {
  Csr out;
  const int64_t nnz = static_cast<int64_t>(rows.size());
  // There are nrows + 1 starts, the last one being the end of the last row. -1 is no valid start,
  // column or entry number, so a slot left unwritten fails the comparison.
  out.rowStart.assign(nrows + 1, -1);
  out.cols.assign(nnz, -1);
  out.perm.assign(nnz, -1);
  cooToCsr(zc, sortRows, checkDuplicates, nrows, ncols, nnz, rows.data(), cols.data(), &out.nnz,
           out.rowStart.data(), out.cols.data(), out.perm.data());
  return out;
}

TEST(CooToCsr, Specimens) {
  zvtest::ContextFixture zc;
  // Entry 1 (row 0, column 7) goes first. Row 1 holds entries 0 and 2 with columns 4 and 2, which
  // sorting swaps, so perm, from slot to entry, is {1, 2, 0}.
  Csr a = convert(zc.get(), 1, 0, 2, 8, {1, 0, 1}, {4, 7, 2});
  EXPECT_EQ(a.nnz, 3);
  EXPECT_EQ(a.rowStart, (std::vector<int64_t>{0, 1, 3}));
  EXPECT_EQ(a.cols, (std::vector<int32_t>{7, 2, 4}));
  EXPECT_EQ(a.perm, (std::vector<int64_t>{1, 2, 0}));

  Csr unsorted = convert(zc.get(), 0, 0, 2, 8, {1, 0, 1}, {4, 7, 2});
  EXPECT_EQ(unsorted.cols, (std::vector<int32_t>{7, 4, 2}));
  EXPECT_EQ(unsorted.perm, (std::vector<int64_t>{1, 0, 2}));

  Csr b = convert(zc.get(), 1, 0, 3, 6, {2, 2, 2}, {2, 5, 3});
  EXPECT_EQ(b.rowStart, (std::vector<int64_t>{0, 0, 0, 3}));
  EXPECT_EQ(b.cols, (std::vector<int32_t>{2, 3, 5}));
  EXPECT_EQ(b.perm, (std::vector<int64_t>{0, 2, 1}));

  zvtest::OutputCapture out(zc.get());
  // Entries 0 and 2 share position (0, 1). The check reports it, but the conversion still finishes
  // and keeps both in entry order.
  Csr dup = convert(zc.get(), 1, 1, 2, 3, {0, 1, 0}, {1, 2, 1});
  EXPECT_EQ(out.text(), "TBD: Handle Duplicate entry!\n");
  EXPECT_EQ(dup.cols, (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(dup.perm, (std::vector<int64_t>{0, 2, 1}));
}

// Both row-sorting strategies (column range small or large against the row
// lengths) give ascending columns with ties in entry order.
TEST(CooToCsr, SortedRowsMatchAStableReference) {
  zvtest::ContextFixture zc;
  // 600 entries in 30 rows average 20 a row, so 5 columns force ties, while 100000 columns make
  // them rare.
  for (int32_t ncols : {5, 100000}) {
    const int32_t nrows = 30, nnz = 600;
    std::vector<int64_t> rows(nnz), cols(nnz);
    int32_t seed = ncols;
    for (int32_t e = 0; e < nnz; ++e) {
      rows[e] = static_cast<int64_t>(randomUniform(&seed) * nrows);
      cols[e] = static_cast<int64_t>(randomUniform(&seed) * ncols);
    }
    const Csr c = convert(zc.get(), 1, 0, nrows, ncols, rows, cols);
    for (int32_t r = 0; r < nrows; ++r) {
      std::vector<int64_t> expected;
      for (int32_t e = 0; e < nnz; ++e) {
        if (rows[e] == r) expected.push_back(e);
      }
      std::stable_sort(expected.begin(), expected.end(),
                       [&](int64_t a, int64_t b) { return cols[a] < cols[b]; });
      ASSERT_EQ(c.rowStart[r + 1] - c.rowStart[r], static_cast<int64_t>(expected.size()));
      for (size_t k = 0; k < expected.size(); ++k) {
        const int64_t p = c.rowStart[r] + static_cast<int64_t>(k);
        ASSERT_EQ(c.perm[p], expected[k]) << "ncols " << ncols << " row " << r;
        ASSERT_EQ(c.cols[p], cols[expected[k]]);
      }
    }
  }
}

TEST(CooToCsrSorted, PlacesEntriesAndRefusesDuplicates) {
  zvtest::ContextFixture zc;
  const int32_t rows[] = {1, 0, 1, 0}, cols[] = {3, 2, 0, 1};
  int32_t colsOut[4];
  int64_t rowStart[3], posOf[4], nnzOut = -1;
  EXPECT_EQ(cooToCsrSorted(zc.get(), 0, 1, 4, 2, 4, cols, rows, &nnzOut, colsOut, rowStart, posOf), 0);
  EXPECT_EQ(nnzOut, 4);
  EXPECT_EQ(std::vector<int64_t>(rowStart, rowStart + 3), (std::vector<int64_t>{0, 2, 4}));
  EXPECT_EQ(std::vector<int32_t>(colsOut, colsOut + 4), (std::vector<int32_t>{1, 2, 0, 3}));
  // Entry 0 (row 1, column 3) sits in slot 3 and entry 3 (row 0, column 1) in slot 0. This
  // permutation is its own inverse and reads the same in both directions.
  EXPECT_EQ(std::vector<int64_t>(posOf, posOf + 4), (std::vector<int64_t>{3, 1, 2, 0}));

  // Entries 1 and 2 repeat position (1, 2). With the check on, the call prints, returns -1 and
  // leaves nnzOut alone; with it off, the same input is accepted silently.
  const int32_t dupRows[] = {0, 1, 1}, dupCols[] = {0, 2, 2};
  zvtest::OutputCapture out(zc.get());
  nnzOut = -1;
  EXPECT_EQ(cooToCsrSorted(zc.get(), 0, 1, 3, 2, 3, dupCols, dupRows, &nnzOut, colsOut, rowStart, posOf), -1);
  EXPECT_EQ(out.text(), "TBD: Add handling for duplicate entries (1/2)\n");
  EXPECT_EQ(nnzOut, -1);
  out.clear();
  EXPECT_EQ(cooToCsrSorted(zc.get(), 0, 0, 3, 2, 3, dupCols, dupRows, &nnzOut, colsOut, rowStart, posOf), 0);
  EXPECT_EQ(out.text(), "");
}

// Expands a stored triangle and checks the full matrix against the dense
// symmetric one, and the order of every row.
void checkExpansion(ZV_context *zc, int32_t n, const std::vector<std::vector<int32_t>> &upperRows) {
  std::vector<int32_t> len, cols;
  std::vector<int64_t> start;
  std::vector<double> vals;
  std::vector<double> dense(n * n, 0.0);
  for (int32_t i = 0; i < n; ++i) {
    start.push_back(static_cast<int64_t>(cols.size()));
    len.push_back(static_cast<int32_t>(upperRows[i].size()));
    for (int32_t j : upperRows[i]) {
      // Distinct for n up to 10 and never 0: (0, 0) gives 1 and (1, 2) gives 13, so a misplaced
      // value shows in the dense comparison.
      const double v = 10.0 * i + j + 1;
      cols.push_back(j);
      vals.push_back(v);
      dense[i * n + j] = v;
      dense[j * n + i] = v;
    }
  }
  start.push_back(static_cast<int64_t>(cols.size()));
  std::vector<int32_t> fullLen(n, -1), fullCols(2 * cols.size() + 1, -1);
  std::vector<int64_t> fullStart(n + 1, -1);
  std::vector<double> fullVals(fullCols.size(), 0.0);
  // The pattern step must run first, because it writes the fullStart that the value step reads.
  expandSymmetricPattern(zc, n, len.data(), start.data(), cols.data(), fullLen.data(), fullStart.data(),
                         fullCols.data());
  expandSymmetricValues(zc, n, start.data(), cols.data(), vals.data(), fullStart.data(), fullVals.data());
  std::vector<double> rebuilt(n * n, 0.0);
  for (int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(fullStart[i + 1] - fullStart[i], fullLen[i]);
    // Row i lists the earlier rows k that hold column i, by rising k, then its own columns in
    // stored order. For {{0, 3, 1}, {1, 2}, {2, 3}, {3}} row 3 becomes {0, 2, 3} and row 0 stays
    // {0, 3, 1}.
    std::vector<int32_t> expectedOrder;
    for (int32_t k = 0; k < i; ++k) {
      for (int32_t j : upperRows[k]) {
        if (j == i) expectedOrder.push_back(k);
      }
    }
    expectedOrder.insert(expectedOrder.end(), upperRows[i].begin(), upperRows[i].end());
    EXPECT_EQ(std::vector<int32_t>(fullCols.begin() + fullStart[i], fullCols.begin() + fullStart[i + 1]),
              expectedOrder)
        << "row " << i;
    for (int64_t p = fullStart[i]; p < fullStart[i + 1]; ++p) rebuilt[i * n + fullCols[p]] = fullVals[p];
  }
  EXPECT_EQ(rebuilt, dense);
}

TEST(ExpandSymmetric, FullStorageFromTheUpperTriangle) {
  zvtest::ContextFixture zc;
  checkExpansion(zc.get(), 2, {{0, 1}, {1}});
  checkExpansion(zc.get(), 4, {{0, 3, 1}, {1, 2}, {2, 3}, {3}});
  // Missing diagonal entries take no slot.
  checkExpansion(zc.get(), 3, {{1, 2}, {}, {2}});
}

}  // namespace
