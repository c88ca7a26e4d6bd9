// Conversion of coordinate matrices to compressed-row form and expansion of
// a symmetric upper-triangle pattern into full storage.
#pragma once

#include <cstdint>

#include "context/context.h"

// 0-based coordinate entries (64-bit index arrays, values below 2^31) to
// compressed rows with 32-bit columns: rowStart[nrows + 1], colsOut[nnz] and
// perm[p] = the coordinate entry placed at compressed position p. A row keeps
// its entries in input order unless sortRows is set, which puts the columns
// of every row in ascending order (stably; rows already in order are left
// alone). checkDuplicates reports each pair of equal neighbouring columns
// with a message and keeps both entries. *nnzOut = nnz.
void cooToCsr(ZV_context *zc, int32_t sortRows, int32_t checkDuplicates, int32_t nrows, int32_t ncols,
              int64_t nnz, const int64_t rows[], const int64_t cols[], int64_t *nnzOut,
              int64_t rowStart[], int32_t colsOut[], int64_t perm[]);

// 32-bit coordinate entries to compressed rows with ascending columns in
// every row; posOf[e] = compressed position of entry e. With checkDuplicates
// set, an entry equal to its row neighbour is a failure: the message names
// the two positions and the result is -1 (rowStart, colsOut and posOf are
// then incomplete and *nnzOut is not written). 0 on success.
int cooToCsrSorted(ZV_context *zc, int32_t unused, int32_t checkDuplicates, int32_t ncols,
                   int32_t nrows, int64_t nnz, const int32_t cols[], const int32_t rows[],
                   int64_t *nnzOut, int32_t colsOut[], int64_t rowStart[], int64_t posOf[]);

// Full pattern of a symmetric matrix from one stored triangle: row i of the
// input holds upperRowLen[i] entries from upperRowStart[i]. Row i of the
// result lists first the rows k < i that hold (k, i), in increasing k, then
// row i's own entries in stored order. fullRowLen[n] and fullRowStart[n + 1]
// are written; fullCols needs room for twice the off-diagonal entries plus
// the diagonal ones.
void expandSymmetricPattern(ZV_context *zc, int32_t n, const int32_t upperRowLen[],
                            const int64_t upperRowStart[], const int32_t upperCols[],
                            int32_t fullRowLen[], int64_t fullRowStart[], int32_t fullCols[]);
// The values in the order of expandSymmetricPattern; upperRowStart has n + 1 entries.
void expandSymmetricValues(ZV_context *zc, int32_t n, const int64_t upperRowStart[],
                           const int32_t upperCols[], const double upperVals[],
                           const int64_t fullRowStart[], double fullVals[]);
