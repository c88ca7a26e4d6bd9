/*
 * Checks the upper triangle of A^T diag(d) A for sparse A, computed through MKL or from a pattern
 * that a context has kept. A pattern call gives the number of entries, which sizes the outputs;
 * mode 0 then fills the positions and mode 1 the values at those positions. Results are compared
 * with dense products and with fresh contexts, and forced allocation failures and bad columns test
 * the error returns. The last tests cover a separate Gram product that works on the rows of its
 * input, so it is given A^T to produce the same triangle.
 */
#include "linalg/sparse_ata.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>

#include "linalg/sparse_gram.h"
#include "sparse_fixtures.h"
#include "support/test_support.h"

namespace {

using sparsetest::Coo;
using sparsetest::Csr;

// Compressed rows with ascending columns, 0-based.
Csr sortedCsr(Coo m) {
  // The conversion is followed by a sort of each row, so callers can choose between this form and
  // the unsorted one that toCsr returns.
  Csr c = sparsetest::toCsr(m);
  for (int32_t i = 0; i < m.nrows; ++i) {
    // Columns and values are paired before sorting, so that each value moves with its column.
    std::vector<std::pair<int64_t, double>> row;
    for (int64_t p = c.rowStart[i]; p < c.rowStart[i + 1]; ++p)
      row.push_back({c.cols64[p], c.vals[p]});
    std::sort(row.begin(), row.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t t = 0; t < row.size(); ++t) {
      c.cols64[c.rowStart[i] + t] = row[t].first;
      // The structure carries the columns in 32 and 64 bits, and both copies must be rewritten to
      // stay in step.
      c.cols[c.rowStart[i] + t] = static_cast<int32_t>(row[t].first);
      c.vals[c.rowStart[i] + t] = row[t].second;
    }
  }
  return c;
}

TEST(SparseAtA, ThreeByTwoExampleHasFullUpperTriangle) {
  zvtest::ContextFixture zc;
  const int64_t rowStart[] = {0, 1, 2, 4}, cols[] = {0, 1, 0, 1};
  int64_t nnzC = -1;
  EXPECT_EQ(sparseAtAPattern(zc.get(), 3, 2, 4, rowStart, nullptr, cols, &nnzC), 0);
  // The rows hold columns {0}, {1} and {0, 1}. Both diagonal entries arise, and the last row
  // couples the two columns, which gives (0,0), (0,1) and (1,1).
  EXPECT_EQ(nnzC, 3);
}

// The pattern call sizes the arrays, mode 0 fills the pattern once, mode 1
// refreshes the values at the same positions; the result is the upper
// triangle of the dense A^T diag(d) A.
TEST(SparseAtA, MatchesDenseProductOnRandomMatrices) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(5);
  struct Case {
    int32_t nrows, ncols;
    int64_t nnz;
    bool weighted, ascending;
  };
  // The shapes differ on purpose. In the 8 by 30 case, 20 entries leave at least ten columns
  // empty, while 60 by 6 with 200 entries gives a nearly full product.
  for (const Case &k : {Case{40, 25, 120, false, false}, Case{40, 25, 120, true, true},
                        Case{8, 30, 20, false, true}, Case{60, 6, 200, true, false},
                        Case{60, 6, 200, false, true}}) {
    SCOPED_TRACE(std::to_string(k.nrows) + "x" + std::to_string(k.ncols) +
                 (k.weighted ? " weighted" : "") + (k.ascending ? " ascending" : ""));
    Coo m = sparsetest::randomCoo(gen, k.nrows, k.ncols, k.nnz);
    const Csr c = k.ascending ? sortedCsr(m) : sparsetest::toCsr(m);
    // Without weights d stays empty, the products receive a null pointer instead, and the dense
    // reference is handed the same empty vector.
    const std::vector<double> d =
        k.weighted ? sparsetest::randomVector(gen, k.nrows) : std::vector<double>{};
    int64_t nnzC = 0;
    ASSERT_EQ(sparseAtAPattern(zc.get(), k.nrows, k.ncols, m.nnz(), c.rowStart.data(), nullptr,
                               c.cols64.data(), &nnzC),
              0);
    std::vector<int32_t> rows(nnzC), cols(nnzC);
    std::vector<double> vals(nnzC);
    const double *dp = k.weighted ? d.data() : nullptr;
    // Mode 0 takes a null pointer for the output values; only rows and cols are written.
    ASSERT_EQ(sparseAtA(zc.get(), 0, k.nrows, k.ncols, m.nnz(), c.vals.data(), c.rowStart.data(),
                        nullptr, c.cols64.data(), dp, nullptr, rows.data(), cols.data(), nullptr),
              0);
    // Fresh values on the same pattern.
    for (auto &v : m.vals) v = 1.0 - v;
    // Only the values of m changed, so rebuilding gives the same pattern and the positions found
    // above still apply. The dense reference uses the new values too, so results left over from
    // the old ones would show.
    const Csr c2 = k.ascending ? sortedCsr(m) : sparsetest::toCsr(m);
    ASSERT_EQ(sparseAtA(zc.get(), 1, k.nrows, k.ncols, m.nnz(), c2.vals.data(), c2.rowStart.data(),
                        nullptr, c2.cols64.data(), dp, nullptr, nullptr, nullptr, vals.data()),
              0);

    const std::vector<double> expected =
        sparsetest::denseAtDA(sparsetest::dense(m), k.nrows, k.ncols, d);
    std::vector<double> got(k.ncols * k.ncols, 0.0);
    std::vector<int> seen(k.ncols * k.ncols, 0);
    for (int64_t p = 0; p < nnzC; ++p) {
      // The row must not exceed the column, which keeps the output to the upper triangle.
      ASSERT_LE(rows[p], cols[p]);
      EXPECT_EQ(seen[rows[p] * k.ncols + cols[p]]++, 0);
      got[rows[p] * k.ncols + cols[p]] = vals[p];
    }
    // Comparing the whole triangle also finds a position missing from the pattern: its place in
    // got stays 0 while the dense value generally does not.
    for (int32_t j = 0; j < k.ncols; ++j)
      for (int32_t i = j; i < k.ncols; ++i)
        EXPECT_NEAR(got[j * k.ncols + i], expected[j * k.ncols + i], 1e-12) << j << "," << i;
  }
}

// A context keeps the pattern of a product: later calls on the same pattern
// (other arrays, other values, weights or none) give bit for bit what a
// fresh context computes through the library; a pattern changed in place is
// recognised as new.
TEST(SparseAtA, KeptPatternGivesTheLibraryValues) {
  // This one context lives through both orderings and all rounds, so it meets repeated as well as
  // changed patterns.
  zvtest::ContextFixture kept;
  std::mt19937 gen(21);
  // The thread count is global to the process and is put back at the end. A failed ASSERT in the
  // lambda below leaves only the lambda, so the restoring call is still reached.
  const int savedThreads = omp_get_max_threads();
  omp_set_num_threads(2);
  const int32_t nrows = 15000, ncols = 4000;
  for (bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending" : "unordered");
    Coo m = sparsetest::randomCoo(gen, nrows, ncols, 60000);
    Csr c = ascending ? sortedCsr(m) : sparsetest::toCsr(m);
    const std::vector<double> d = sparsetest::randomVector(gen, nrows);
    // The count, then the pattern (mode 0) and / or the values (mode 1).
    auto product = [&](ZV_context *zc, const Csr &a, const double *w, bool pattern, bool values,
                       std::vector<int32_t> *rows, std::vector<int32_t> *cols,
                       std::vector<double> *vals) {
      // The count runs before each product, also when only values are wanted, because it sizes the
      // three outputs.
      int64_t nnzC = 0;
      ASSERT_EQ(sparseAtAPattern(zc, nrows, ncols, m.nnz(), a.rowStart.data(), nullptr,
                                 a.cols64.data(), &nnzC),
                0);
      // Refilling removes the results of an earlier round, so a call that wrote nothing cannot
      // pass on old data.
      rows->assign(nnzC, -1);
      cols->assign(nnzC, -1);
      vals->assign(nnzC, 0.0);
      if (pattern) {
        ASSERT_EQ(sparseAtA(zc, 0, nrows, ncols, m.nnz(), a.vals.data(), a.rowStart.data(),
                            nullptr, a.cols64.data(), w, nullptr, rows->data(), cols->data(),
                            nullptr),
                  0);
      }
      if (values) {
        ASSERT_EQ(sparseAtA(zc, 1, nrows, ncols, m.nnz(), a.vals.data(), a.rowStart.data(),
                            nullptr, a.cols64.data(), w, nullptr, nullptr, nullptr, vals->data()),
                  0);
      }
    };
    std::vector<int32_t> rows, cols, libRows, libCols, unused;
    std::vector<double> vals, libVals, none;
    // This first product gives the context a pattern to keep before the rounds start.
    product(kept.get(), c, nullptr, true, true, &rows, &cols, &vals);
    // Round 0 changes only the values, round 1 adds weights, and round 2 changes the pattern
    // itself.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      Csr copy = c;  // the same pattern in other arrays, fresh values
      for (double &v : copy.vals) v = 2.0 - v * v;
      if (round == 2) {
        // A changed pattern in the same arrays: a row's only entry moves.
        int32_t i = 0;
        while (copy.rowStart[i + 1] - copy.rowStart[i] != 1) ++i;
        // The search above relies on some row having exactly one entry, which is common with about
        // four entries per row on average. Moving such an entry cannot create a duplicate or break
        // an ascending order, and the row starts and the entry count stay equal, so only the
        // column reveals the change.
        int64_t &col = copy.cols64[copy.rowStart[i]];
        // The remainder wraps the last column to 0, so the index stays in range.
        col = (col + 1) % ncols;
      }
      const double *w = round == 1 ? d.data() : nullptr;
      product(kept.get(), copy, w, true, true, &rows, &cols, &vals);
      // Fresh contexts take their first pattern and values from the library.
      zvtest::ContextFixture forPattern, forValues;
      // Pattern and values come from separate contexts. A single one could answer the second call
      // from the pattern kept by the first, and the comparison would lose its independent side.
      product(forPattern.get(), copy, w, true, false, &libRows, &libCols, &none);
      product(forValues.get(), copy, w, false, true, &unused, &unused, &libVals);
      EXPECT_EQ(rows, libRows);
      EXPECT_EQ(cols, libCols);
      // The doubles are compared exactly, so the kept pattern must lead to the same additions in
      // the same order as the library.
      EXPECT_EQ(vals, libVals);
    }
  }
  omp_set_num_threads(savedThreads);
}

TEST(SparseAtA, EmptyMatrixWritesNothing) {
  zvtest::ContextFixture zc;
  zc->options.debug = 1;
  // One row that starts and ends at 0 describes a matrix without entries, for which the column and
  // value arrays may be null.
  const int64_t rowStart[] = {0, 0};
  int64_t nnzC = -1;
  int32_t row = -7, col = -7;
  EXPECT_EQ(sparseAtAPattern(zc.get(), 1, 3, 0, rowStart, nullptr, nullptr, &nnzC), 0);
  EXPECT_EQ(nnzC, 0);
  EXPECT_EQ(sparseAtA(zc.get(), 0, 1, 3, 0, nullptr, rowStart, nullptr, nullptr, nullptr, nullptr,
                      &row, &col, nullptr),
            0);
  EXPECT_EQ(row, -7);
  // Empty products return before they are counted, so both counters stay at 0.
  EXPECT_EQ(zc->ataPatternCount + zc->ataProductCount, 0);
}

// Library failures come back as 1 (allocation) or -1, with a debug line
// naming the failing call.
TEST(SparseAtA, LibraryFailuresAreReported) {
  zvtest::ContextFixture zc;
  zc->options.debug = 1;
  zvtest::OutputCapture out(zc.get());
  // Column 2 in badCols lies outside the two columns of A. The expected lines show that this
  // surfaces in the product, not when the handle is created.
  const int64_t rowStart[] = {0, 1, 2, 4}, cols[] = {0, 1, 0, 1}, badCols[] = {0, 1, 0, 2};
  const double vals[] = {1.0, 2.0, 3.0, 4.0}, d[] = {1.0, 1.0, 1.0};
  int32_t rows[3], outCols[3];
  struct Case {
    const char *name;
    bool pattern;
    // This many allocations succeed before one fails. The cases with -1 run without a forced
    // failure and rely on the bad column instead.
    long allowedAllocations;
    const int64_t *cols;
    const double *d;
    int result;
    const char *line;
  };
  // The allowance selects the failing step. In the pattern calls, 0 stops the creation of A's
  // handle, while 1 lets it through and stops the product. In the weighted multiply, 3 covers two
  // work arrays and A's handle, so the handle of B fails.
  const Case cases[] = {
      {"pattern, A", true, 0, cols, nullptr, 1, " ERROR: mkl_sparse_d_create_csr A (nnz)\n"},
      {"pattern, product", true, 1, cols, nullptr, 1, " ERROR: mkl_sparse_syrk\n"},
      {"pattern, bad column", true, -1, badCols, nullptr, -1, " ERROR: mkl_sparse_syrk\n"},
      {"multiply, A", false, 0, cols, nullptr, 1, " ERROR: mkl_sparse_d_create_csr A (multiply)\n"},
      // The two work arrays of diag(d) and A's handle come first.
      {"multiply, B", false, 3, cols, d, 1, " ERROR: mkl_sparse_d_create_csr B (multiply)\n"},
      {"multiply, product", false, 1, cols, nullptr, 1,
       " ERROR: mkl_sparse_syrk (2) alloc failed\n"},
      {"multiply, bad column", false, -1, badCols, nullptr, -1,
       " ERROR: mkl_sparse_syrk (3) invalid value\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    out.clear();
    // The result is declared outside the block so that the forced failure has ended before the
    // checks, which may allocate memory themselves.
    int result;
    {
      zvtest::ForcedAllocationFailure failure(k.allowedAllocations);
      int64_t nnzC = 0;
      result = k.pattern ? sparseAtAPattern(zc.get(), 3, 2, 4, rowStart, nullptr, k.cols, &nnzC)
                         : sparseAtA(zc.get(), 0, 3, 2, 4, vals, rowStart, nullptr, k.cols, k.d,
                                     nullptr, rows, outCols, nullptr);
    }
    EXPECT_EQ(result, k.result);
    EXPECT_EQ(out.text(), k.line);
  }
  // Three cases call the pattern function and four the multiply, so failed calls are counted too.
  EXPECT_EQ(zc->ataPatternCount, 3);
  EXPECT_EQ(zc->ataProductCount, 4);
}

// The library-free Gram product of A^T gives the same upper triangle as A^T A;
// its pattern agrees with the listing of sparseGramPattern.
TEST(SparseGram, TransposeGivesAtA) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(9);
  const int32_t nrows = 30, ncols = 20;
  Coo m = sparsetest::randomCoo(gen, nrows, ncols, 70);
  // Swapping the dimensions and the index arrays turns the copy into A^T without touching the
  // values.
  Coo t = m;
  std::swap(t.nrows, t.ncols);
  std::swap(t.rows, t.cols);
  const Csr ct = sortedCsr(t);  // ncols rows

  int64_t count = 0, listed = 0;
  sparseGramPatternCount(zc.get(), 0, ncols, 0, ct.cols.data(), ct.rowStart.data(), &count);
  std::vector<int32_t> rows(count), cols(count), listRows(count), listCols(count);
  std::vector<double> vals(count);
  sparseGramPattern(zc.get(), 0, ncols, 0, ct.cols.data(), ct.rowStart.data(), &listed,
                    listRows.data(), listCols.data());
  EXPECT_EQ(listed, count);
  // As above, mode 0 fills the positions and mode 1 the values, each with null for the outputs it
  // does not write.
  sparseGramProduct(zc.get(), 0, nrows, ncols, t.nnz(), ct.vals.data(), ct.cols.data(),
                    ct.rowStart.data(), count, rows.data(), cols.data(), nullptr);
  sparseGramProduct(zc.get(), 1, nrows, ncols, t.nnz(), ct.vals.data(), ct.cols.data(),
                    ct.rowStart.data(), count, nullptr, nullptr, vals.data());

  const std::vector<double> expected = sparsetest::denseAtDA(sparsetest::dense(m), nrows, ncols);
  std::vector<double> got(ncols * ncols, 0.0);
  std::vector<int> inProduct(ncols * ncols, 0), inListing(ncols * ncols, 0);
  for (int64_t k = 0; k < count; ++k) {
    ASSERT_LE(rows[k], cols[k]);
    got[rows[k] * ncols + cols[k]] = vals[k];
    ++inProduct[rows[k] * ncols + cols[k]];
    ++inListing[listRows[k] * ncols + listCols[k]];
    // The listing must rise strictly by row and then column, which also rules out repeated
    // positions.
    if (k > 0) {
      EXPECT_TRUE(listRows[k - 1] < listRows[k] ||
                  (listRows[k - 1] == listRows[k] && listCols[k - 1] < listCols[k]));
    }
  }
  // Counting per position compares the two patterns as sets, so the product may list the columns
  // of a row in another order.
  EXPECT_EQ(inProduct, inListing);
  for (int32_t j = 0; j < ncols; ++j) {
    // The diagonal must be present exactly once even for a column of A without entries.
    EXPECT_EQ(inProduct[j * ncols + j], 1) << "diagonal " << j;
    for (int32_t i = j; i < ncols; ++i)
      EXPECT_NEAR(got[j * ncols + i], expected[j * ncols + i], 1e-12);
  }
}

TEST(SparseGram, EmptyRowStillYieldsItsDiagonal) {
  zvtest::ContextFixture zc;
  // Rows 0 and 2 share column 1; row 1 is empty.
  const int64_t rowStart[] = {0, 1, 1, 3};
  const int32_t cols[] = {1, 0, 1};
  const double vals[] = {2.0, 5.0, 3.0};
  int32_t rows[4], outCols[4];
  double out[4];
  sparseGramProduct(zc.get(), 0, 2, 3, 3, vals, cols, rowStart, 4, rows, outCols, nullptr);
  sparseGramProduct(zc.get(), 1, 2, 3, 3, vals, cols, rowStart, 4, nullptr, nullptr, out);
  EXPECT_EQ(std::vector<int32_t>(rows, rows + 4), (std::vector<int32_t>{0, 0, 1, 2}));
  EXPECT_EQ(std::vector<int32_t>(outCols, outCols + 4), (std::vector<int32_t>{0, 2, 1, 2}));
  // Row 0 gives 2 * 2 = 4, rows 0 and 2 meet in column 1 for 2 * 3 = 6, the empty row 1 keeps an
  // explicit 0, and row 2 gives 5 * 5 + 3 * 3 = 34.
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{4.0, 6.0, 0.0, 34.0}));
}

}  // namespace
