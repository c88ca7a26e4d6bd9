// The zero-half separator at a node: the skip protocol of the family, the
// integer system of the node's row set, the separator, and its cuts into
// the node's pool. Always returns 0.
#include "cuts/cut_family.h"
#include "cuts/cut_handover.h"
#include "cuts/family_stats.h"
#include "cuts/skip_period.h"
#include "cuts/zerohalf_drivers.h"
#include "cuts/zerohalf_separate.h"

namespace {

// The separator's cuts as a cut set of double rows (from nodeCtx).
void toCutSet(ZV_context *nodeCtx, const ZEROHALFcuts &cuts, CUTScutSet *set) {
  CUTScutSetAlloc(nodeCtx, set, cuts.numCuts, cuts.numNonzeros, 0);
  for (int32_t k = 0; k < cuts.numCuts; ++k) {
    set->nnz[k] = cuts.length[k];
    set->start[k] = cuts.start[k];
    set->rhs[k] = cuts.rhs[k];
  }
  for (int64_t p = 0; p < cuts.numNonzeros; ++p) {
    set->cols[p] = cuts.cols[p];
    set->coefs[p] = cuts.coefs[p];
  }
}

// Separates the system and hands the cuts to pool: true when there were any.
bool separate(ZV_context *ctx, ZV_context *nodeCtx, const ZEROHALFtreeSystem &s, const double x[], CUTSpool *pool) {
  ZEROHALFcutsOwner found;
  const int result = ZEROHALFseparate(nodeCtx, s.rows, s.columns, s.nonzeros, s.rowStart.data(), s.rowLength.data(),
                                      s.colIndex.data(), s.coef.data(), s.lower.data(), s.upper.data(), s.rhs.data(),
                                      s.sense.data(), x, 0, &found.cuts);
  if (result != 1 || found.cuts.numCuts <= 0) return false;
  CUTScutSetOwner owner;
  toCutSet(nodeCtx, found.cuts, &owner.set);
  CUTSaddRowsToPool(ctx, nodeCtx, pool, CUTS_FAMILY_ZERO_HALF, &owner.set, x);
  return true;
}

}  // namespace

int CUTSaddZeroHalfTree(ZV_context *ctx, ZV_context *nodeCtx, const double x[], const double * /*lambda*/,
                        void * /*extra*/, CUTSpool *pool, int skipSeparation, CUTSrowSet *rowSet, int force) {
  CUTSfamilyStats *stats = CUTSfamilyStatsOf(ctx, CUTS_FAMILY_ZERO_HALF);
  if (CUTSstatsSkipNode(stats, force) != 0) return 0;
  if (rowSet->numRows == 0) {
    CUTSsetSkipPeriodAfterRun(ctx, stats, pool, x, false);
    return 0;
  }
  CUTSstatsCountCall(stats, 0);
  ZEROHALFtreeSystem system;
  CUTSzeroHalfTreeSystem(ctx, nodeCtx, *rowSet, x, &system);
  const bool found = system.rows > 0 && skipSeparation == 0 && separate(ctx, nodeCtx, system, x, pool);
  CUTSsetSkipPeriodAfterRun(ctx, stats, pool, x, found);
  return 0;
}
