/*
 * Turns coordinate entries into compressed rows and unfolds one stored triangle of a symmetric
 * matrix into full storage. Both converters count the entries per row, sum the counts into row
 * starts and place entries at a row's start plus a running offset. cooToCsr orders columns
 * afterwards, row by row, while cooToCsrSorted visits the entries in column order so that rows
 * fill up already sorted. expandSymmetricPattern must run before expandSymmetricValues, which
 * takes its row starts and repeats the same walk, so both need the same triangle in the same
 * order.
 */
#include "linalg/sparse_convert.h"

#include <algorithm>
#include <numeric>

#include "linalg/sorting.h"
#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"
#include "output/message.h"

namespace {

// Row starts (exclusive prefix sums) of the entries' rows.
template <typename I>
void countRowStarts(int32_t nrows, int64_t nnz, const I rows[], int64_t rowStart[]) {
  std::fill(rowStart, rowStart + nrows + 1, int64_t{0});
  // Counts land one slot late so that the sum below yields starts: rows 0, 2, 2 with nrows 3 count
  // to 0, 1, 0, 2 and sum to 0, 1, 1, 3.
  for (int64_t e = 0; e < nnz; ++e) ++rowStart[rows[e] + 1];
  for (int32_t r = 0; r < nrows; ++r) rowStart[r + 1] += rowStart[r];
}

// Equal neighbours pass as ascending, so a row with duplicates is not sorted for their sake.
bool rowIsAscending(const int32_t cols[], int64_t len) {
  for (int64_t k = 1; k < len; ++k) {
    if (cols[k] < cols[k - 1]) return false;
  }
  return true;
}

// Puts the columns of every unsorted row in ascending order, stably, and
// permutes perm alike. A row is counting-sorted when the column range is
// small against its length; a long range with a short row is sorted by
// comparison instead, so the cost never grows with rows times columns.
void sortRowColumns(ZV_context *zc, int32_t nrows, int32_t ncols, const int64_t rowStart[],
                    int32_t colsOut[], int64_t perm[]) {
  // Longest row that really needs sorting; it sizes the scratch arrays, and 0 means there is
  // nothing to do.
  int64_t longest = 0;
  for (int32_t r = 0; r < nrows; ++r) {
    const int64_t len = rowStart[r + 1] - rowStart[r];
    if (len > 1 && !rowIsAscending(colsOut + rowStart[r], len)) longest = std::max(longest, len);
  }
  if (longest == 0) return;
  WorkArray<int32_t> keys(zc, longest), order(zc, longest);
  WorkArray<int64_t> permCopy(zc, longest);
  // If the longest unsorted row fails the counting-sort test, every shorter one fails it too and
  // no counters are needed.
  WorkArray<int32_t> counts(zc, longest * 8 >= ncols ? ncols : 0);
  for (int32_t r = 0; r < nrows; ++r) {
    const int64_t start = rowStart[r];
    const int64_t len = rowStart[r + 1] - start;
    int32_t *cols = colsOut + start;
    if (len < 2 || rowIsAscending(cols, len)) continue;
    vecIcopy_64(zc, len, cols, 1, keys.data(), 1);
    const int32_t n = static_cast<int32_t>(len);
    // With ncols 1000 a row of 125 entries is counting-sorted (125 * 8 = 1000), one of 124 is
    // sorted by comparison.
    if (len * 8 >= ncols) {
      countingSortIntPerm(keys.data(), cols, order.data(), counts.data(), ncols, n);
    } else {
      std::iota(order.data(), order.data() + n, 0);
      std::stable_sort(order.data(), order.data() + n,
                       [&keys](int32_t a, int32_t b) { return keys[a] < keys[b]; });
      for (int32_t q = 0; q < n; ++q) cols[q] = keys[order[q]];
    }
    vecLcopy(zc, len, perm + start, 1, permCopy.data(), 1);
    // order[q] is the old place in the row of the entry now at q, so perm keeps naming the right
    // coordinate entry.
    for (int32_t q = 0; q < n; ++q) perm[start + q] = permCopy[order[q]];
  }
}

}  // namespace

void cooToCsr(ZV_context *zc, int32_t sortRows, int32_t checkDuplicates, int32_t nrows, int32_t ncols,
              int64_t nnz, const int64_t rows[], const int64_t cols[], int64_t *nnzOut,
              int64_t rowStart[], int32_t colsOut[], int64_t perm[]) {
  countRowStarts(nrows, nnz, rows, rowStart);
  // Entries placed so far in each row; the placement relies on these starting at zero.
  WorkArray<int64_t> placed(zc, nrows);
  for (int64_t e = 0; e < nnz; ++e) {
    const int64_t r = rows[e];
    const int64_t p = rowStart[r] + placed[r]++;
    colsOut[p] = static_cast<int32_t>(cols[e]);
    perm[p] = e;
  }
  if (sortRows != 0) sortRowColumns(zc, nrows, ncols, rowStart, colsOut, perm);
  if (checkDuplicates != 0) {
    for (int32_t r = 0; r < nrows; ++r) {
      // Just neighbours are compared, so in an unsorted row equal columns that stand apart go
      // unreported.
      for (int64_t p = rowStart[r] + 1; p < rowStart[r + 1]; ++p) {
        if (colsOut[p] == colsOut[p - 1]) logMessage(zc, "TBD: Handle Duplicate entry!\n");
      }
    }
  }
  *nnzOut = nnz;
}

int cooToCsrSorted(ZV_context *zc, int32_t, int32_t checkDuplicates, int32_t ncols, int32_t nrows,
                   int64_t nnz, const int32_t cols[], const int32_t rows[], int64_t *nnzOut,
                   int32_t colsOut[], int64_t rowStart[], int64_t posOf[]) {
  WorkArray<int64_t> byCol(zc, nnz), counts(zc, ncols), placed(zc, nrows);
  WorkArray<int32_t> sortedCols(zc, nnz);
  countingSortInt(cols, sortedCols.data(), byCol.data(), counts.data(), ncols, nnz);
  countRowStarts(nrows, nnz, rows, rowStart);
  // Taking entries by ascending column fills each row in ascending order. Entries (1,2), (0,1),
  // (1,0) are visited as 2, 1, 0 and give posOf 2, 0, 1. posOf maps entry to position, the inverse
  // of the perm of cooToCsr.
  for (int64_t p = 0; p < nnz; ++p) {
    const int64_t e = byCol[p];
    const int32_t r = rows[e];
    const int64_t q = rowStart[r] + placed[r]++;
    colsOut[q] = cols[e];
    posOf[e] = q;
  }
  if (checkDuplicates != 0) {
    for (int32_t r = 0; r < nrows; ++r) {
      for (int64_t q = rowStart[r] + 1; q < rowStart[r + 1]; ++q) {
        if (colsOut[q] != colsOut[q - 1]) continue;
        logMessage(zc, "TBD: Add handling for duplicate entries (%d/%d)\n", static_cast<int>(q - 1),
                   static_cast<int>(q));
        return -1;
      }
    }
  }
  *nnzOut = nnz;
  return 0;
}

void expandSymmetricPattern(ZV_context *zc, int32_t n, const int32_t upperRowLen[],
                            const int64_t upperRowStart[], const int32_t upperCols[],
                            int32_t fullRowLen[], int64_t fullRowStart[], int32_t fullCols[]) {
  // Row i gets its own entries plus one for each off-diagonal (k, i): a
  // missing diagonal entry then costs nothing instead of a slot.
  for (int32_t i = 0; i < n; ++i) fullRowLen[i] = upperRowLen[i];
  for (int32_t i = 0; i < n; ++i) {
    for (int64_t p = upperRowStart[i]; p < upperRowStart[i] + upperRowLen[i]; ++p) {
      if (upperCols[p] != i) ++fullRowLen[upperCols[p]];
    }
  }
  fullRowStart[0] = 0;
  for (int32_t i = 0; i < n; ++i) fullRowStart[i + 1] = fullRowStart[i] + fullRowLen[i];
  // Write cursors, one per full row; a copy, because fullRowStart itself is a result.
  WorkArray<int64_t> next(zc, n);
  vecLcopy(zc, n, fullRowStart, 1, next.data(), 1);
  for (int32_t i = 0; i < n; ++i) {
    for (int64_t p = upperRowStart[i]; p < upperRowStart[i] + upperRowLen[i]; ++p) {
      const int32_t j = upperCols[p];
      // Upper rows {0, 1} and {1} come out as full rows {0, 1} and {0, 1}, the mirrored 0 reaching
      // row 1 before its own diagonal.
      fullCols[next[i]++] = j;
      if (j != i) fullCols[next[j]++] = i;
    }
  }
}

void expandSymmetricValues(ZV_context *zc, int32_t n, const int64_t upperRowStart[],
                           const int32_t upperCols[], const double upperVals[],
                           const int64_t fullRowStart[], double fullVals[]) {
  WorkArray<int64_t> next(zc, n);
  vecLcopy(zc, n, fullRowStart, 1, next.data(), 1);
  for (int32_t i = 0; i < n; ++i) {
    // Rows end at the next row's start here, so the triangle must be packed without gaps, unlike
    // the pattern step, which takes explicit lengths.
    for (int64_t p = upperRowStart[i]; p < upperRowStart[i + 1]; ++p) {
      const int32_t j = upperCols[p];
      fullVals[next[i]++] = upperVals[p];
      if (j != i) fullVals[next[j]++] = upperVals[p];
    }
  }
}
