/*
 * Checks the sum of two sparse matrices whose entries are grouped by row but may be unordered and
 * repeated within a row. A counting call gives the number of distinct positions, which sizes the
 * output arrays. The sum is then filled by mode: 0 writes the pattern, 1 the values and 2 both.
 * The results are compared with each other, with a dense sum, and with the variant that returns
 * row starts and 64-bit columns.
 */
#include "linalg/sparse_add.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "sparse_fixtures.h"
#include "support/test_support.h"

namespace {

using sparsetest::Coo;

TEST(SparseAdd, RowKeepsFirstAppearanceOrder) {
  zvtest::ContextFixture zc;
  const int32_t rowsA[] = {0, 0}, colsA[] = {1, 0}, rowsB[] = {0, 0}, colsB[] = {0, 2};
  const double valsA[] = {1.0, 2.0}, valsB[] = {4.0, 8.0};
  int64_t count = -1;
  // Row 0 holds columns 1 and 0 in A and 0 and 2 in B. Column 0 is shared, so four entries give
  // three positions.
  EXPECT_EQ(sparseAddCount(zc.get(), 3, 2, rowsA, colsA, 2, rowsB, colsB, &count), 0);
  EXPECT_EQ(count, 3);
  int32_t rows[3], cols[3];
  double vals[3];
  EXPECT_EQ(sparseAdd(zc.get(), 2, 3, 2, rowsA, colsA, valsA, 2, rowsB, colsB, valsB, 3, rows, cols,
                      vals),
            0);
  EXPECT_EQ(std::vector<int32_t>(rows, rows + 3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(cols, cols + 3), (std::vector<int32_t>{1, 0, 2}));
  // Column 0 gets 2 + 4 = 6 and stays second, because A listed it after column 1.
  EXPECT_EQ(std::vector<double>(vals, vals + 3), (std::vector<double>{1.0, 6.0, 8.0}));
}

// Grouped by row, shuffled inside each row, with duplicates.
Coo groupedRandom(std::mt19937 &gen, int32_t n, int64_t nnz) {
  Coo m = sparsetest::randomCoo(gen, n, n, nnz);
  std::vector<size_t> order(m.rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Comparing rows alone leaves the random column order inside each row as it was drawn.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return m.rows[a] < m.rows[b]; });
  Coo g = m;
  for (size_t k = 0; k < order.size(); ++k) {
    g.rows[k] = m.rows[order[k]];
    g.cols[k] = m.cols[order[k]];
    g.vals[k] = m.vals[order[k]];
  }
  return g;
}

// A pattern call followed by a values call fills the same positions as one
// call doing both, and the sum equals the dense sum, in both output forms.
TEST(SparseAdd, PatternThenValuesMatchesDenseSum) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(11);
  const int32_t n = 30;
  const Coo a = groupedRandom(gen, n, 120), b = groupedRandom(gen, n, 80);
  int64_t count = 0;
  // This has to come first, as count sizes the arrays below and is passed to each sum as the
  // output length.
  sparseAddCount(zc.get(), n, a.nnz(), a.rows.data(), a.cols.data(), b.nnz(), b.rows.data(),
                 b.cols.data(), &count);

  std::vector<int32_t> rows(count), cols(count), rows2(count), cols2(count);
  std::vector<double> vals(count), vals2(count);
  sparseAdd(zc.get(), 0, n, a.nnz(), a.rows.data(), a.cols.data(), nullptr, b.nnz(), b.rows.data(),
            b.cols.data(), nullptr, count, rows.data(), cols.data(), nullptr);
  // The pattern is not passed back in, so this call must visit the positions in the same order as
  // the pattern call did.
  sparseAdd(zc.get(), 1, n, a.nnz(), a.rows.data(), a.cols.data(), a.vals.data(), b.nnz(),
            b.rows.data(), b.cols.data(), b.vals.data(), count, nullptr, nullptr, vals.data());
  sparseAdd(zc.get(), 2, n, a.nnz(), a.rows.data(), a.cols.data(), a.vals.data(), b.nnz(),
            b.rows.data(), b.cols.data(), b.vals.data(), count, rows2.data(), cols2.data(),
            vals2.data());
  EXPECT_EQ(rows, rows2);
  EXPECT_EQ(cols, cols2);
  // Exact equality is intended, since splitting the work into two calls must not change the order
  // of the additions.
  EXPECT_EQ(vals, vals2);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));

  std::vector<double> expected = sparsetest::dense(a), got(n * n, 0.0);
  const std::vector<double> db = sparsetest::dense(b);
  for (size_t k = 0; k < expected.size(); ++k) expected[k] += db[k];
  std::vector<int> seen(n * n, 0);
  for (int64_t k = 0; k < count; ++k) {
    // The post-increment returns 0 on the first visit to a position and more on a repeat.
    EXPECT_EQ(seen[rows[k] * n + cols[k]]++, 0) << "position listed twice";
    got[rows[k] * n + cols[k]] = vals[k];
  }
  // A tolerance is needed here because the dense sum may add duplicates in another order, with
  // different rounding.
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-12);

  // This form replaces the row of each entry by n + 1 offsets: row i occupies places rowStart[i]
  // up to, but not including, rowStart[i + 1].
  std::vector<int64_t> rowStart(n + 1), cols64(count);
  std::vector<double> vals64(count);
  sparseAdd_64(zc.get(), 2, n, a.nnz(), a.rows.data(), a.cols.data(), a.vals.data(), b.nnz(),
               b.rows.data(), b.cols.data(), b.vals.data(), count, rowStart.data(), cols64.data(),
               vals64.data());
  EXPECT_EQ(rowStart[n], count);
  for (int32_t i = 0; i < n; ++i)
    for (int64_t k = rowStart[i]; k < rowStart[i + 1]; ++k) {
      EXPECT_EQ(rows[k], i);
      EXPECT_EQ(cols64[k], cols[k]);
      EXPECT_EQ(vals64[k], vals[k]);
    }
}

TEST(SparseAdd, NeverWritesPastTheOutputLength) {
  zvtest::ContextFixture zc;
  const int32_t rowsA[] = {0, 1, 1}, colsA[] = {0, 0, 1};
  const double valsA[] = {1.0, 2.0, 3.0};
  // Room for two of the three positions, then a guard word.
  int32_t rows[3] = {-7, -7, -7}, cols[3] = {-7, -7, -7};
  double vals[3] = {-7.0, -7.0, -7.0};
  // B is empty and passes null arrays. The output length 2 is one short of A's three distinct
  // positions.
  sparseAdd(zc.get(), 2, 2, 3, rowsA, colsA, valsA, 0, nullptr, nullptr, nullptr, 2, rows, cols,
            vals);
  // Position (1,0) with value 2 still fits as the second entry; (1,1) would be the third and must
  // be dropped.
  EXPECT_EQ(cols[1], 0);
  EXPECT_EQ(vals[1], 2.0);
  EXPECT_EQ(rows[2], -7);
  EXPECT_EQ(cols[2], -7);
  EXPECT_EQ(vals[2], -7.0);
}

}  // namespace
