// Kept patterns of the upper triangle of A^T diag(d) A for a 0-based
// compressed-row A: the transpose of A and the rows of the product, so that a
// later product on the same pattern only forms values (no counting pass, no
// sorting). A context keeps a few plans, recognised by the contents of the
// row pointers and columns of A (not by their addresses), 32-bit indices.
#pragma once

#include <cstdint>

#include "context/context.h"

struct AtaPlan;

// The plan of this pattern, or null when the context holds none.
AtaPlan *findAtaPlan(ZV_context *zc, int32_t nrows, int32_t ncols, int64_t nnz,
                     const int64_t *rowStart, const int64_t *cols);

// Keeps a plan for A and its product pattern (resultStart[j] - base to
// resultStart[j + 1] - base hold the ascending columns of row j, base
// included). Patterns too large for 32-bit positions, or a failing
// allocation, leave the context without a plan (the caller then keeps
// computing through the library).
void storeAtaPlan(ZV_context *zc, int32_t nrows, int32_t ncols, int64_t nnz,
                  const int64_t *rowStart, const int64_t *cols, int64_t base,
                  const int64_t *resultStart, const int64_t *resultCols);

// Entries of the product.
int64_t ataPlanEntries(const AtaPlan *plan);
// The pattern row by row, columns ascending: the positions the library gives.
void ataPlanPattern(const AtaPlan *plan, int32_t *outRows, int32_t *outCols);
// The values of A^T diag(d) A (d null: the identity) at the pattern's
// positions, summed in the same order as the library's product.
void ataPlanValues(AtaPlan *plan, const double *values, const double *d, double *outVals);

// Frees every plan of the context.
void releaseAtaPlans(ZV_context *zc);
