// The upper triangle of A^T A (or A^T diag(d) A) of a compressed-row matrix A
// (0-based, nrows x ncols, 64-bit row pointers and columns) through the
// platform library's sparse triple product.
//
// Results: 0 on success; 1 when the library failed to allocate, -1 for any
// other failing library call, or the library's status when only the export of
// the product failed. A successful product keeps its pattern in the context
// (linalg/ata_plan.h): later calls on the same pattern of A, wherever its
// arrays lie, take the count and the pattern from it and form only the values,
// with the same results. Outputs of a failed call must not be used. With debug 1
// each failing call prints a line naming it.
#pragma once

#include <cstdint>

#include "context/context.h"

// *nnzC = number of entries of the upper triangle of A^T A.
int sparseAtAPattern(ZV_context *zc, int32_t nrows, int32_t ncols, int64_t nnz,
                     const int64_t *rowStart, const int64_t * /*unused*/, const int64_t *cols,
                     int64_t *nnzC);

// mode 0 writes the pattern (rows into outRows, columns into outCols), mode 1
// the values into outVals; d (nrows entries) or null. A pattern call and later
// value calls on the same A give the same positions; the arrays hold the
// count of sparseAtAPattern.
int sparseAtA(ZV_context *zc, int32_t mode, int32_t nrows, int32_t ncols, int64_t nnz,
              const double *values, const int64_t *rowStart, const int64_t * /*unused*/,
              const int64_t *cols, const double *d, const void * /*unused*/, int32_t *outRows,
              int32_t *outCols, double *outVals);
