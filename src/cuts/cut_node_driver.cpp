// The node cut driver: which tree separators run at a node and in what
// order, on the node's separation row set, and the move of the node
// relaxation's stored Gomory and lift-and-project cuts into the node's
// pool. Outcomes: 0 when the separators ran (also when only the knapsack
// separator added cuts before the call stopped early); -1 when there was
// nothing to do, the node was skipped, or the time limit stopped the row set.
#include "cuts/clique_cuts.h"
#include "cuts/cut_drivers.h"
#include "cuts/family_stats.h"
#include "cuts/gomory_cuts.h"
#include "cuts/knapsack_cover.h"
#include "cuts/lift_project_cuts.h"
#include "cuts/mir_cuts.h"
#include "cuts/row_set.h"
#include "cuts/zerohalf_drivers.h"

namespace {

constexpr int32_t kClassicMethod = 4;  // mip_method of the classic standard branch and bound
constexpr int32_t kTree = 2;           // separator option value: separate in the tree
constexpr int32_t kNothingDone = -1;
constexpr int32_t kSeparatorsRan = 0;
constexpr int kSeparateZeroHalf = 0;   // the zero-half driver's skipSeparation

bool gomoryAsked(const SolverOptions &o) { return o.mip_gomory == 1 || o.mip_gomory == 2; }
bool liftProjectAsked(const SolverOptions &o) { return o.mip_liftproject == 1; }

// Nothing for the driver: no tree separator on the row set, no stored cuts
// pending in ctx.
bool nothingToDo(const ZV_context *ctx) {
  const SolverOptions &o = ctx->options;
  const bool gomoryPending = gomoryAsked(o) && ctx->gomoryDone == 0;
  const bool liftProjectPending = liftProjectAsked(o) && ctx->liftProjectDone == 0;
  return o.mip_zerohalf != kTree && o.mip_mir != kTree && !gomoryPending && !liftProjectPending &&
         o.mip_clique != kTree;
}

// The driver's own node skipping, with zero-half, clique and rounding all
// in the tree: while each of their records is still below its period, the
// three counters rise together and the node is skipped. One step under the
// statistics lock, so that node tasks see the three counters move at once.
bool skipNode(ZV_context *ctx) {
  const SolverOptions &o = ctx->options;
  if (o.mip_zerohalf != kTree || o.mip_clique != kTree) return false;
  CUTSfamilyStats &zeroHalf = ctx->cutFamilyStats[CUTS_STATS_ZERO_HALF];
  CUTSfamilyStats &mir = ctx->cutFamilyStats[CUTS_STATS_MIR];
  CUTSfamilyStats &clique = ctx->cutFamilyStats[CUTS_STATS_CLIQUE];
  const CUTSstatsGuard guard;
  const bool below = zeroHalf.skipCounter < zeroHalf.skipPeriod && o.mip_mir == kTree &&
                     mir.skipCounter < mir.skipPeriod && clique.skipCounter < clique.skipPeriod;
  if (!below) return false;
  zeroHalf.skipCounter += 1;
  mir.skipCounter += 1;
  clique.skipCounter += 1;
  return true;
}

}  // namespace

int CUTSgenerateAtNode(ZV_context *ctx, ZV_context *sub, int32_t isRoot, CUTSpool *pool, const double x[],
                       const double lambda[], void *extra, int32_t force) {
  const SolverOptions &o = ctx->options;
  const bool classic = o.mip_method == kClassicMethod;
  CUTSrowSetOwner rows;
  const int32_t cutsBefore = poolGetNumCuts(pool);
  if (classic && o.mip_knapsack == kTree) CUTSaddKnapsackTree(ctx, sub, x, lambda, extra, pool, &rows.set, force);
  // Knapsack cuts already in the pool mean a separator ran, whatever stops
  // the call early.
  const int earlyEnd = poolGetNumCuts(pool) > cutsBefore ? kSeparatorsRan : kNothingDone;
  if (nothingToDo(ctx)) return earlyEnd;
  if (force == 0 && skipNode(ctx)) return earlyEnd;
  if (CUTSbuildRowSet(ctx, sub, &rows.set, pool, x, isRoot != 0 ? CUTS_ROWS_MODEL : CUTS_ROWS_BOTH) != 0) {
    return earlyEnd;
  }
  if (classic && o.mip_mir == kTree) CUTSaddMirTree(ctx, sub, x, lambda, extra, pool, &rows.set, force);
  if (isRoot != 0) {
    CUTSreduceRowsAtRoot(ctx, sub, &rows.set, x);
  } else {
    CUTSreduceRowsAtNode(ctx, sub, &rows.set, x);
  }
  if (o.mip_zerohalf == kTree) {
    CUTSaddZeroHalfTree(ctx, sub, x, lambda, extra, pool, kSeparateZeroHalf, &rows.set, force);
  }
  if (classic && o.mip_clique == kTree) CUTSaddCliqueTree(ctx, sub, x, lambda, extra, pool, &rows.set, force);
  if (gomoryAsked(o) && sub->gomoryRequest != 0 && sub->gomoryDone == 0) CUTSaddStoredGomory(ctx, sub, pool);
  if (liftProjectAsked(o) && sub->liftProjectRequest != 0 && sub->liftProjectDone == 0) {
    CUTSaddStoredLiftProject(ctx, sub, pool);
  }
  return kSeparatorsRan;
}
