/*
 * Scans the index arrays of sparse Jacobian and Hessian patterns and stops at the first bad entry.
 * The index checks only print and return a code; recordPatternErrors records that code or, when
 * the indices are good, goes on to the search for repeated entries. The order matters, because
 * findDuplicateEntry uses the row and column values as array subscripts without testing them.
 */
#include "context/older/pattern_checks.h"

#include <algorithm>

#include "context/scratch_array.h"
#include "output/message.h"

namespace {

bool inRange(int32_t v, int limit) { return v >= 0 && v < limit; }

}  // namespace

int checkJacobianIndices(ZV_context *zc, int n, int m, int64_t nnzJ, const int32_t *jacIndexCons,
                         const int32_t *jacIndexVars) {
  for (int64_t i = 0; i < nnzJ; ++i) {
    const bool varBad = !inRange(jacIndexVars[i], n);
    // The variable index is judged first, so an entry with both indices bad is reported under
    // jacIndexVars.
    if (!varBad && inRange(jacIndexCons[i], m)) continue;
    logMessage(zc, "ERROR: Illegal value for Jacobian index.\n");
    logMessage(zc, "       %s[%lld] = %d is out of range.\n", varBad ? "jacIndexVars" : "jacIndexCons",
               static_cast<long long>(i), varBad ? jacIndexVars[i] : jacIndexCons[i]);
    return -511;
  }
  return 0;
}

int checkHessianIndices(ZV_context *zc, int n, int64_t nnzH, const int32_t *hessIndexRows,
                        const int32_t *hessIndexCols) {
  for (int64_t i = 0; i < nnzH; ++i) {
    const int32_t row = hessIndexRows[i];
    const int32_t col = hessIndexCols[i];
    // Diagonal entries pass: with n = 3, (0,2) and (1,1) are accepted, while (2,0) reaches the
    // lower-triangle message.
    if (inRange(row, n) && inRange(col, n) && col >= row) continue;
    const auto pos = static_cast<long long>(i);
    logMessage(zc, "ERROR: Illegal value for Hessian index.\n");
    if (!inRange(row, n)) {
      logMessage(zc, "       hessIndexRows[%lld] = %d is out of range.\n", pos, row);
    } else if (!inRange(col, n)) {
      logMessage(zc, "       hessIndexCols[%lld] = %d is out of range.\n", pos, col);
    } else {
      logMessage(zc, "       hessIndexCols,Rows[%lld] = (%d,%d) is in the lower triangle.\n", pos, col, row);
    }
    return -512;
  }
  return 0;
}

int findDuplicateEntry(ZV_context *zc, int nCols, int nRows, int64_t nnz, const int32_t *rows,
                       const int32_t *cols, int *outRow, int *outCol) {
  // Counting sort of the columns into one bucket per row, in input order.
  const Scratch<int64_t> start(zc, static_cast<int64_t>(nRows) + 1);
  // Row r is counted in slot r + 1 so that the running sum gives start offsets: rows {1,0,1} count
  // to {0,1,2} and sum to {0,1,3}, so row 1 owns bucket slots 1 and 2.
  for (int64_t k = 0; k < nnz; ++k) ++start[rows[k] + 1];
  for (int r = 0; r < nRows; ++r) start[r + 1] += start[r];
  const Scratch<int32_t> bucket(zc, nnz);
  {
    // The write positions advance in a copy, because start must still delimit the rows in the
    // search below.
    const Scratch<int64_t> next(zc, nRows);
    std::copy(start.get(), start.get() + nRows, next.get());
    for (int64_t k = 0; k < nnz; ++k) bucket[next[rows[k]]++] = cols[k];
  }
  const Scratch<int32_t> mark(zc, std::max(nCols, nRows));
  for (int r = 0; r < nRows; ++r) {
    int found = -1;
    for (int64_t k = start[r]; k < start[r + 1] && found < 0; ++k) {
      if (++mark[bucket[k]] == 2) found = bucket[k];
    }
    // Only the columns of this row are reset, which leaves mark at zero for the next row without a
    // pass over its full length.
    for (int64_t k = start[r]; k < start[r + 1]; ++k) mark[bucket[k]] = 0;
    if (found >= 0) {
      *outRow = r;
      *outCol = found;
      return -1;
    }
  }
  return 0;
}

int recordPatternErrors(const ApiCall &call, int indexRc, const char *what, int duplicateCode, int nCols,
                        int nRows, int64_t nnz, const int32_t *rows, const int32_t *cols) {
  if (indexRc != 0) {
    recordError(call.zc, indexRc);
    return indexRc;
  }
  int row = 0, col = 0;
  if (call.zc->options.datacheck == 0 || findDuplicateEntry(call.zc, nCols, nRows, nnz, rows, cols, &row, &col) == 0) {
    return 0;
  }
  return call.error(duplicateCode, "ERROR: %s index [%d, %d] defined multiple times.\n", what, row, col);
}
