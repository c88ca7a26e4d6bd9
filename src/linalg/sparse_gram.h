// The upper triangle of M M^T for a 0-based compressed-row M (nrows rows,
// 32-bit columns), without the platform library. Given the transpose of A this
// is the upper triangle of A^T A. Entry (j, i), j <= i, exists when i == j or
// rows j and i share a column.
#pragma once

#include <cstdint>

#include "context/context.h"

// *count = number of entries; the columns of every row must be ascending.
int sparseGramPatternCount(ZV_context *zc, int32_t /*unused*/, int32_t nrows, int64_t /*unused*/,
                           const int32_t *cols, const int64_t *rowStart, int64_t *count);

// Lists the entries ordered by j, then i; *count = their number.
int sparseGramPattern(ZV_context *zc, int32_t /*unused*/, int32_t nrows, int64_t /*unused*/,
                      const int32_t *cols, const int64_t *rowStart, int64_t *count,
                      int32_t *outRows, int32_t *outCols);

// mode 0 writes the pattern, mode 1 the values (outVals zeroed first, nnzOut
// entries). Inside a row j the positions follow first appearance, (j, j)
// first; nothing is written at positions nnzOut or beyond.
int sparseGramProduct(ZV_context *zc, int32_t mode, int32_t ncols, int32_t nrows, int64_t nnz,
                      const double *values, const int32_t *cols, const int64_t *rowStart,
                      int64_t nnzOut, int32_t *outRows, int32_t *outCols, double *outVals);
