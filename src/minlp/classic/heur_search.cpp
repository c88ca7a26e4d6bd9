// Creation and release of the integer-feasibility search record with its
// work node; out of memory leaves through the context's fatal exit.
#include "minlp/classic/heur_search.h"

#include <new>

#include "context/alloc.h"
#include "context/fatal_error.h"

// Builds the record so that a half-finished one can be released: value-initialisation nulls its
// pointers before the arrays and the work node are attached one after another. HEURfree therefore
// serves both the caller and the failure path here. Both functions take nUseCutPools, because the
// node is set up and released with it.
HEURsearch *HEURcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, int32_t nOutLevel, int32_t nObjGoal,
                       int32_t nOutSub, int32_t /*nReuseRootSub*/, int32_t nIsLinear, int32_t nNumIntVars,
                       int32_t nNumBinVars, int32_t nUseCutPools) {
  auto *heur = new (std::nothrow) HEURsearch{};
  if (heur == nullptr) reportOutOfMemory(ctx);
  heur->pCtx = ctx;
  heur->nPointPos = -1;
  heur->nPointCap = kHeurPointCap;
  heur->nNumIntVars = nNumIntVars;
  heur->nNumBinVars = nNumBinVars;
  heur->nOutLevel = nOutLevel;
  heur->nDebug = nDebug;
  heur->fDebug = fDebug;
  try {
    // The extra element keeps the request above zero for a model without variables or constraints.
    allocDoubles(ctx, &heur->pX, static_cast<uint64_t>(ctx->app_n) + 1);
    allocDoubles(ctx, &heur->pC, static_cast<uint64_t>(ctx->app_m) + 1);
    if (ctx->leastSquares != 0) allocDoubles(ctx, &heur->pResiduals, static_cast<uint64_t>(ctx->rsd_n) + 1);
    heur->pNode = NODEalloc(ctx, kNodeRootId, nDebug, fDebug, nIsLinear);
    NODEinit(ctx, heur->pNode, nullptr, nObjGoal, nOutSub, nUseCutPools);
  } catch (...) {
    // Frees what was attached so far, then passes the exception on unchanged.
    HEURfree(heur, nUseCutPools);
    throw;
  }
  return heur;
}

void HEURfree(HEURsearch *heur, int32_t nUseCutPools) {
  if (heur == nullptr) return;
  // The node is still null when an array allocation failed first.
  if (heur->pNode != nullptr) NODEfree(heur->pNode, 1, nUseCutPools);
  freeDoubles(&heur->pX);
  freeDoubles(&heur->pC);
  freeDoubles(&heur->pResiduals);
  for (double *&point : heur->pPoints) freeDoubles(&point);
  delete heur;
}
