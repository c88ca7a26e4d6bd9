// The clean-up every LP goes through before an engine sees it.
#pragma once

#include <cstdint>

#include "context/context.h"

// Entries of magnitude below this are taken as zero.
constexpr double kLpTinyData = 5e-16;

// Zeroes tiny costs, matrix values and bounds, then raises each column and
// row upper bound to at least its lower bound.
void cleanLpData(ZV_context *zc, int32_t ncols, int32_t nrows, int64_t nnz, double *cost, double *values,
                 double *colLower, double *colUpper, double *rowLower, double *rowUpper);
