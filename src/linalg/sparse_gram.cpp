/*
 * Forms the upper triangle of M M^T for a compressed-row M in two ways. The count and the listing
 * test each pair of rows for a common column, while sparseGramProduct goes through the transpose
 * of M and so touches just the rows that meet. The two may order the entries inside a row
 * differently, so values from mode 1 belong to the positions written by mode 0 of
 * sparseGramProduct, not to those of sparseGramPattern.
 */
#include "linalg/sparse_gram.h"

#include "linalg/work_array.h"

namespace {

// Whether rows j and i of M share a column (ascending column lists).
bool rowsMeet(const int32_t *cols, const int64_t *rowStart, int32_t j, int32_t i) {
  int64_t p = rowStart[j], q = rowStart[i];
  // Merge step: the smaller column cannot occur later in the other row, so its side advances.
  while (p < rowStart[j + 1] && q < rowStart[i + 1]) {
    if (cols[p] == cols[q]) return true;
    if (cols[p] < cols[q]) {
      ++p;
    } else {
      ++q;
    }
  }
  return false;
}

// Visits the entries (j, i) in order of j, then i.
template <typename Visit>
int64_t walkGramPattern(int32_t nrows, const int32_t *cols, const int64_t *rowStart, Visit visit) {
  int64_t count = 0;
  for (int32_t j = 0; j < nrows; ++j)
    for (int32_t i = j; i < nrows; ++i)
      if (i == j || rowsMeet(cols, rowStart, j, i)) visit(count++, j, i);
  return count;
}

}  // namespace

int sparseGramPatternCount(ZV_context *, int32_t, int32_t nrows, int64_t, const int32_t *cols,
                           const int64_t *rowStart, int64_t *count) {
  *count = walkGramPattern(nrows, cols, rowStart, [](int64_t, int32_t, int32_t) {});
  return 0;
}

int sparseGramPattern(ZV_context *, int32_t, int32_t nrows, int64_t, const int32_t *cols,
                      const int64_t *rowStart, int64_t *count, int32_t *outRows, int32_t *outCols) {
  *count = walkGramPattern(nrows, cols, rowStart, [&](int64_t k, int32_t j, int32_t i) {
    outRows[k] = j;
    outCols[k] = i;
  });
  return 0;
}

int sparseGramProduct(ZV_context *zc, int32_t mode, int32_t ncols, int32_t nrows, int64_t nnz,
                      const double *values, const int32_t *cols, const int64_t *rowStart,
                      int64_t nnzOut, int32_t *outRows, int32_t *outCols, double *outVals) {
  // Transposed pattern of M: the rows of every column, ascending, with values.
  WorkArray<int64_t> colStart(zc, int64_t{ncols} + 1);
  WorkArray<int32_t> colRows(zc, nnz);
  WorkArray<double> colVals(zc, mode == 1 ? nnz : 0);
  for (int64_t p = 0; p < rowStart[nrows]; ++p) ++colStart[cols[p] + 1];
  for (int32_t c = 0; c < ncols; ++c) colStart[c + 1] += colStart[c];
  WorkArray<int64_t> next(zc, ncols);
  for (int32_t c = 0; c < ncols; ++c) next[c] = colStart[c];
  // Rows are visited in ascending order, which leaves the row list of each column ascending.
  for (int32_t i = 0; i < nrows; ++i) {
    for (int64_t p = rowStart[i]; p < rowStart[i + 1]; ++p) {
      const int64_t q = next[cols[p]]++;
      colRows[q] = i;
      if (mode == 1) colVals[q] = values[p];
    }
  }

  if (mode == 1)
    for (int64_t k = 0; k < nnzOut; ++k) outVals[k] = 0.0;
  // seen[i] == j + 1 once (j, i) has its position position[i] in row j.
  WorkArray<int32_t> seen(zc, nrows);
  WorkArray<int64_t> position(zc, nrows);
  int64_t k = 0;
  auto place = [&](int32_t j, int32_t i) {
    seen[i] = j + 1;
    position[i] = k;
    if (mode == 0 && k < nnzOut) {
      outRows[k] = j;
      outCols[k] = i;
    }
    // k advances even when the write is skipped, so positions do not depend on nnzOut.
    ++k;
  };
  // Rows {0}, {0, 1}, {1} give (0,0), (0,1), (1,1), (1,2), (2,2): for j = 1, column 0 skips row 0
  // and places 1, then column 1 places 2.
  for (int32_t j = 0; j < nrows; ++j) {
    for (int64_t p = rowStart[j]; p < rowStart[j + 1]; ++p) {
      const int32_t c = cols[p];
      for (int64_t q = colStart[c]; q < colStart[c + 1]; ++q) {
        const int32_t i = colRows[q];
        if (i < j) continue;
        if (seen[i] != j + 1) place(j, i);
        if (mode == 1 && position[i] < nnzOut) outVals[position[i]] += values[p] * colVals[q];
      }
    }
    // A row without entries still gets its diagonal position, whose value stays zero.
    if (seen[j] != j + 1) place(j, j);
  }
  return 0;
}
