// Inertia test of a symmetric matrix given by its entries, on MA57.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when the N x N symmetric matrix of the ne entries (values, 0-based rows
// and cols, either triangle, duplicates summed) has no negative pivot in an
// LDL^T factorisation that stops at the first one; 0 when a negative pivot
// is found or the factorisation fails. The index arrays are only read.
int ma57HasNoNegativePivot(ZV_context *zc, int32_t n, int64_t ne, const double *values, const int32_t *rows,
                           const int32_t *cols);
