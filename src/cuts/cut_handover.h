// How separators hand their cuts on: to a node's pool (tree separators; only
// cuts violated at x) or to the linear-row store (root separators; every cut
// with a coefficient other than 0). Each cut of a set reads coefs . x <= rhs.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/linear_row_store.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"

// Appends every cut of the set that x violates by more than 0.001 to pool
// as a local cut of the family (lo -DBL_MAX, up rhs, no duplicate test) and
// counts it into the family's cutsAdded in ctx.
void CUTSaddRowsToPool(ZV_context *ctx, ZV_context *allocCtx, CUTSpool *pool, int32_t family,
                       const CUTScutSet *cutSet, const double x[]);
// Appends every cut of the set with a coefficient other than 0 to the store,
// each as one block of the family with its hash key.
void CUTSaddRowsToLincons(ZV_context *ctx, MINLPlincons *store, int32_t family, const CUTScutSet *cutSet);
// The same for one row; its nonzeros go to row rowIndex counted from the
// appended row (callers pass 0).
void CUTSaddRowToLincons(ZV_context *ctx, MINLPlincons *store, int32_t family, int32_t nnz, int32_t rowIndex,
                         const int32_t cols[], double rhs, const double coefs[]);
// The same for a row lo <= coefs . x <= up.
void CUTSaddRangedRowToLincons(ZV_context *ctx, MINLPlincons *store, int32_t family, int32_t nnz, int32_t rowIndex,
                               const int32_t cols[], double lo, double up, const double coefs[]);
