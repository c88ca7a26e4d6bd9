// The rows derived at the root (knapsack covers, cliques, zero-half rows)
// copied into the root's global cut pool: a row repeating a pool cut is
// not added again, only lowers that cut's upper bound when tighter. Without
// a root pool, the cut families are switched off for the rest of the solve.
#include <cstdio>

#include "cuts/linear_row_store.h"
#include "minlp/classic/pool_row_match.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/tree.h"

namespace {

bool derivedRowsAsked(const SolverOptions &o) {
  auto asked = [](int32_t value) { return value == 1 || value == 2; };
  return asked(o.mip_knapsack) || asked(o.mip_zerohalf) || asked(o.mip_clique);
}

void addRow(ZV_context *ctx, CUTSpool *pool, MINLPlincons *store, const LINCONSblock *block) {
  const int32_t nnz = LINCONSblockGetNnz(block);
  const int32_t *cols = LINCONSgetColIndices(store) + LINCONSblockGetIndexStart(block);
  const double *coefs = LINCONSgetCoefs(store) + LINCONSblockGetCoefStart(block);
  const int64_t row = LINCONSblockGetRow(block);
  const double lo = LINCONSgetLoBnds(store)[row], up = LINCONSgetUpBnds(store)[row];
  const uint64_t key = LINCONSblockGetHashKey(block);
  int32_t add = 1, tighten = 0, index = -1;
  NODEmatchPoolRow(pool, ctx->app_n, &add, &tighten, &index, nnz, lo, up, ctx->options.bndrange, key, cols, coefs);
  if (add == 1) {
    int32_t id = -1;
    poolAddCutWithKey(pool, &id, key);
    if (id < 0 || poolSetCutRow(pool, nnz, id, cols, coefs, lo, up) < 0) {
      std::printf("Error when adding linear structure to cut %d in root node pool of generated cuts.\n", id);
      return;
    }
    poolSetCutScope(pool, id, CUTS_SCOPE_GLOBAL);
  }
  if (tighten == 1 && index >= 0) poolSetCutUpBnd(pool, index, up);
}

}  // namespace

void MINLPfillRootPool(MINLPsolver *solver) {
  ZV_context *ctx = solver->pCtx;
  SolverOptions &o = ctx->options;
  if (!derivedRowsAsked(o)) return;
  CUTSpool *pool = NODEgetCutPool(TREEgetRoot(solver->pTree));
  if (pool == nullptr) {
    o.mip_knapsack = o.mip_zerohalf = o.mip_mir = o.mip_clique = o.mip_liftproject = 0;
    return;
  }
  if (solver->pLincons == nullptr) return;
  MINLPlincons *store = solver->pLincons;
  for (LINCONSblock *block = LINCONSgetFirstBlock(store); block != nullptr;) {
    addRow(ctx, pool, store, block);
    const int32_t next = LINCONSblockGetNext(block);
    block = next < 0 ? nullptr : LINCONSgetBlock(store, next);
  }
}
