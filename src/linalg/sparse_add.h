// Sum of two square n x n coordinate matrices A and B (0-based, entries
// grouped by row, any order inside a row), in time linear in n + nnzA + nnzB.
//
// The result is grouped by row in increasing row order; inside a row the
// columns come in order of first appearance, A's before B's, so a values-only
// call fills exactly the positions of an earlier pattern call on the same
// patterns. mode: 0 pattern only, 1 values only, 2 both (the value arrays may
// be null in mode 0). Nothing is written at positions nnzOut or beyond.
#pragma once

#include <cstdint>

#include "context/context.h"

// *count = number of distinct positions of A + B; returns 0.
int sparseAddCount(ZV_context *zc, int32_t n, int64_t nnzA, const int32_t *rowsA,
                   const int32_t *colsA, int64_t nnzB, const int32_t *rowsB, const int32_t *colsB,
                   int64_t *count);

// A + B in coordinate form; returns 0.
int sparseAdd(ZV_context *zc, int32_t mode, int32_t n, int64_t nnzA, const int32_t *rowsA,
              const int32_t *colsA, const double *valsA, int64_t nnzB, const int32_t *rowsB,
              const int32_t *colsB, const double *valsB, int64_t nnzOut, int32_t *outRows,
              int32_t *outCols, double *outVals);

// A + B in compressed-row form (outRowStart: n + 1 entries, 0-based); returns 0.
int sparseAdd_64(ZV_context *zc, int32_t mode, int32_t n, int64_t nnzA, const int32_t *rowsA,
                 const int32_t *colsA, const double *valsA, int64_t nnzB, const int32_t *rowsB,
                 const int32_t *colsB, const double *valsB, int64_t nnzOut, int64_t *outRowStart,
                 int64_t *outCols, double *outVals);
