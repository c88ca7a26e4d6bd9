// Debug listings of sparse and dense matrices through the context's messages.
#pragma once

#include <cstdint>

#include "context/context.h"

// One "row=%d, col=%d, val=%1.6f" line per entry between two rule lines.
void printCooMatrix(ZV_context *zc, int64_t nnz, const double *values, const int32_t *rows,
                    const int32_t *cols);
// total values, ncols per line, between two rule lines.
void printDenseMatrix(ZV_context *zc, int64_t total, int32_t ncols, const double *values);
