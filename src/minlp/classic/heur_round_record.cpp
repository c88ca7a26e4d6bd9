// The record of the rounding heuristic: creation with its saved-point array,
// release, and the save and restore of the node's relaxation point. Out of
// memory leaves through the context's fatal exit.
#include <algorithm>
#include <new>

#include "context/alloc.h"
#include "minlp/classic/classic_heuristics.h"

MINLPround *HEURroundCreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug) {
  auto *round = new (std::nothrow) MINLPround{};
  if (round == nullptr) reportOutOfMemory(ctx);
  round->pCtx = ctx;
  round->nDebug = nDebug;
  round->fDebug = fDebug;
  try {
    allocDoubles(ctx, &round->pSavedX, static_cast<uint64_t>(ctx->app_n) + 1);
  } catch (...) {
    delete round;
    throw;
  }
  return round;
}

void HEURroundFree(MINLPround *round, ZV_context * /*ctx*/) {
  if (round == nullptr) return;
  freeDoubles(&round->pSavedX);
  delete round;
}

void HEURroundSavePoint(const double *x, MINLPround *round) {
  std::copy(x, x + round->pCtx->app_n, round->pSavedX);
  round->nState = 0;
}

void HEURroundRestorePoint(const MINLPround *round, double *x) {
  std::copy(round->pSavedX, round->pSavedX + round->pCtx->app_n, x);
}
