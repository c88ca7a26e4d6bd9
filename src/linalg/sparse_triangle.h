// Upper-triangle extraction from coordinate and 1-based compressed-row matrices.
#pragma once

#include <cstdint>

// Copies the entries with column >= row, in order; *count and the result are
// their number.
int64_t cooUpperTriangle(const double *values, const int64_t *rows, const int64_t *cols,
                         double *outValues, int32_t *outRows, int32_t *outCols, int64_t nnz,
                         int64_t *count);

// For an n x n 1-based compressed-row matrix: the 1-based pattern of the
// entries on and above the diagonal (outRowStart[0] = 1). *count is their
// number; returns *count + 1, the end pointer of the last row.
int64_t csrUpperPattern1(int32_t n, const int64_t *rowStart, const int32_t *cols,
                         int64_t *outRowStart, int32_t *outCols, int64_t *count);
// The values of the same entries in the same order.
void csrUpperValues1(int32_t n, const int64_t *rowStart, const int32_t *cols, const double *values,
                     double *outValues);
