// Small array and model utilities of the solve driver.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "context/item_arrays.h"  // freeNames

// out[k] := sum of |values[e]| over the entries whose 1-based index is k + 1.
void accumulateAbsEntries(ZV_context *zc, int32_t count, int64_t nnz, const double *values, const int32_t *index,
                          double *out);
// out[k] := the Euclidean norm of the entries whose first index is k (k + 1
// when oneBased); in the symmetric form an off-diagonal entry also counts
// for its second index (the rows of a matrix stored as one triangle).
void accumulateSquaredEntries(ZV_context *zc, int oneBased, int symmetric, int32_t count, int64_t nnz,
                              const double *values, const int32_t *first, const int32_t *second, double *out);

// 1 when every constraint is linear, the objective linear or constant and
// there are no complementarity pairs.
int isLinearModel(ZV_context *zc);

// *dst := a copy of count elements of src through the context allocators
// (resized when present); a NULL src leaves *dst NULL, freeing any block.
void copyByteArray(ZV_context *zc, double **dst, int64_t count, const double *src);
void copyIntArray(ZV_context *zc, int32_t **dst, int64_t count, const int32_t *src);
void copyLongArray(ZV_context *zc, int64_t **dst, int64_t count, const int64_t *src);

