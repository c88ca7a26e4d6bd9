/*
 * Packs the upper triangle of a matrix into the caller's output arrays in one forward pass, with k
 * counting the entries kept so far. csrUpperPattern1 and csrUpperValues1 apply the same column
 * test in the same order, so the k-th value belongs to the k-th column.
 */
#include "linalg/sparse_triangle.h"

int64_t cooUpperTriangle(const double *values, const int64_t *rows, const int64_t *cols,
                         double *outValues, int32_t *outRows, int32_t *outCols, int64_t nnz,
                         int64_t *count) {
  int64_t k = 0;
  for (int64_t e = 0; e < nnz; ++e) {
    if (cols[e] < rows[e]) continue;
    outValues[k] = values[e];
    outRows[k] = static_cast<int32_t>(rows[e]);
    outCols[k] = static_cast<int32_t>(cols[e]);
    ++k;
  }
  *count = k;
  return k;
}

// A 1-based column c lies on or above the diagonal of 0-based row i when c > i.
int64_t csrUpperPattern1(int32_t n, const int64_t *rowStart, const int32_t *cols,
                         int64_t *outRowStart, int32_t *outCols, int64_t *count) {
  int64_t k = 0;
  outRowStart[0] = 1;
  for (int32_t i = 0; i < n; ++i) {
    for (int64_t p = rowStart[i] - 1; p < rowStart[i + 1] - 1; ++p)
      if (cols[p] > i) outCols[k++] = cols[p];
    // A row that keeps nothing repeats the pointer: with 2 entries kept so far, the next row
    // starts at 3.
    outRowStart[i + 1] = k + 1;
  }
  *count = k;
  return k + 1;
}

void csrUpperValues1(int32_t n, const int64_t *rowStart, const int32_t *cols, const double *values,
                     double *outValues) {
  int64_t k = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int64_t p = rowStart[i] - 1; p < rowStart[i + 1] - 1; ++p)
      if (cols[p] > i) outValues[k++] = values[p];
}
