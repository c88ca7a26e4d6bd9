// Hands a separator's cuts on: to a node's pool, keeping only those that the
// node's point violates by more than kMinViolation, or to the linear-row
// store, skipping rows without a coefficient.
#include "cuts/cut_handover.h"

#include <cfloat>

#include "context/scratch_array.h"
#include "cuts/family_stats.h"
#include "cuts/row_helpers.h"

namespace {

constexpr double kMinViolation = 0.001;  // a cut enters a pool when violated by more

}  // namespace

void CUTSaddRowsToPool(ZV_context *ctx, ZV_context * /*allocCtx*/, CUTSpool *pool, int32_t family,
                       const CUTScutSet *cutSet, const double x[]) {
  CUTSfamilyStats *stats = CUTSfamilyStatsOf(ctx, family);
  int32_t added = 0;
  for (int32_t i = 0; i < cutSet->numCuts; ++i) {
    const int32_t *cols = cutSet->cols + cutSet->start[i];
    const double *coefs = cutSet->coefs + cutSet->start[i];
    const double rhs = cutSet->rhs[i];
    // The slack rhs minus activity must lie below -0.001: with rhs 1, an activity of 1.5 gives
    // -0.5 and the cut is kept, while 1.0005 gives -0.0005 and it is passed over. The negated test
    // also drops a slack that is not a number.
    if (!(rhs - cutsActivity(cutSet->nnz[i], cols, coefs, x) < -kMinViolation)) continue;
    int32_t id = 0;
    poolAddCut(pool, &id);
    poolSetCutScope(pool, id, CUTS_SCOPE_LOCAL);
    poolSetCutFamily(pool, id, family);
    poolSetCutRow(pool, cutSet->nnz[i], id, cols, coefs, -DBL_MAX, rhs);
    ++added;
  }
  // A family without a record still gets its cuts into the pool, only uncounted. Adding the total
  // once takes the statistics lock once per set, not once per cut.
  if (stats != nullptr && added > 0) CUTSstatsAddCuts(stats, added);
}

void CUTSaddRangedRowToLincons(ZV_context *ctx, MINLPlincons *store, int32_t family, int32_t nnz, int32_t rowIndex,
                               const int32_t cols[], double lo, double up, const double coefs[]) {
  // Tested before a block is opened, so a row without coefficients leaves no empty block in the
  // store.
  if (nnz <= 0 || cutsAllZero(coefs, nnz)) return;
  Scratch<int32_t> rows(ctx, nnz);
  // The entries are handed over with one row index each; they all belong to the single appended
  // row, hence the same value.
  for (int32_t k = 0; k < nnz; ++k) rows[k] = rowIndex;
  const int32_t id = LINCONSnewBlock(store, family, nnz);
  LINCONSappendRows(1, &lo, &up, nnz, rows.get(), cols, coefs, store);
  LINCONSsetBlockHashKey(store, id, nnz, cols, coefs);
}

void CUTSaddRowToLincons(ZV_context *ctx, MINLPlincons *store, int32_t family, int32_t nnz, int32_t rowIndex,
                         const int32_t cols[], double rhs, const double coefs[]) {
  CUTSaddRangedRowToLincons(ctx, store, family, nnz, rowIndex, cols, -DBL_MAX, rhs, coefs);
}

void CUTSaddRowsToLincons(ZV_context *ctx, MINLPlincons *store, int32_t family, const CUTScutSet *cutSet) {
  for (int32_t i = 0; i < cutSet->numCuts; ++i) {
    const int64_t start = cutSet->start[i];
    // Each cut is appended by its own call, so its row index is 0 whatever its position i in the
    // set.
    CUTSaddRowToLincons(ctx, store, family, cutSet->nnz[i], 0, cutSet->cols + start, cutSet->rhs[i],
                        cutSet->coefs + start);
  }
}
