// The local cuts a node inherits: the local cuts of the root's own pool and
// of each ancestor's own pool, merged into the node's inherited pool without
// repeating a cut (a repeat with a smaller upper bound is kept and tightens
// the earlier copy), then sorted by activity at the parent's point. A
// failed copy stops the merge after its message; what was merged stays.
#include "context/alloc.h"
#include "minlp/classic/pool_row_match.h"
#include "minlp/classic/relaxation.h"
#include "output/message.h"

namespace {

// A cut's row as a slice of its pool's shared arrays.
struct CutRow {
  int32_t nnz;
  const int32_t *idx;
  const double *coef;
  double lo, up;
};

CutRow rowOf(const CUTSpool *pool, int32_t id) {
  const int64_t start = poolGetCutStarts(pool)[id];
  return {poolGetCutNnz(pool, id), poolGetCutIndices(pool) + start, poolGetCutCoefs(pool) + start,
          poolGetCutLoBnd(pool, id), poolGetCutUpBnd(pool, id)};
}

}  // namespace

void NODEloadAncestorCuts(ZV_context *ctx, const CUTSpool *src, CUTSpool *dst, int32_t *status) {
  if (*status != kAncestorCutsOk || src == nullptr) return;
  const int32_t *order = poolGetCutOrder(src);
  for (int32_t p = 0; p < poolGetNumCuts(src); ++p) {
    const int32_t id = order[p];
    const int32_t scope = poolGetCutScope(src, id);
    if (scope == CUTS_SCOPE_GLOBAL) continue;
    const uint64_t key = poolGetCutHashKey(src, id);
    const CutRow c = rowOf(src, id);
    const int32_t repeat =
        NODEfindPoolRepeat(dst, ctx->app_n, key, c.nnz, c.idx, c.coef, c.lo, ctx->options.bndrange);
    if (repeat >= 0 && c.up >= poolGetCutUpBnd(dst, repeat)) continue;
    int32_t copy = -1;
    if (poolAddCutWithKey(dst, &copy, key) < 0 || copy < 0) {
      logMessage(ctx, "ERROR when adding cuts when loading from ancestor nodes.\n");
      *status = kAncestorCutAddFailed;
      return;
    }
    poolSetCutScope(dst, copy, scope);
    if (poolSetCutRow(dst, c.nnz, copy, c.idx, c.coef, c.lo, c.up) < 0) {
      logMessage(ctx, "ERROR when adding cut linear structure when loading from ancestor nodes.\n");
      *status = kAncestorCutRowFailed;
      return;
    }
    if (repeat >= 0) poolSetCutUpBnd(dst, repeat, c.up);
  }
}

void NODEcollectAncestorCuts(ZV_context *ctx, CUTSpool *pool, const MINLPnode *node, const double x[]) {
  if (node->pParent == nullptr) return;
  const MINLPnode *root = NODEgetRoot(node);
  int32_t status = kAncestorCutsOk;
  if (root->pOwnCuts != nullptr) NODEloadAncestorCuts(ctx, root->pOwnCuts, pool, &status);
  for (const MINLPnode *a = node->pParent; a != root; a = a->pParent) {
    if (a->pOwnCuts != nullptr) NODEloadAncestorCuts(ctx, a->pOwnCuts, pool, &status);
  }
  if (x != nullptr && pool != nullptr) poolSortCutsByActivity(pool, x, ctx->options.bndrange);
}
