/*
 * Resizes and releases the arrays that hold one entry per variable, constraint, residual or name.
 * The growArray overloads go through the context's allocators and fill just the added tail, while
 * freeItemArrays walks its pointers grouped by element type and ends with the names. Name lists
 * are freed by the current app_n and app_m, so those counts must still match the lists when
 * freeNames runs.
 */
#include "context/item_arrays.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "context/alloc.h"

void growArray(ZV_context *zc, int32_t **p, int64_t oldN, int64_t newN, int32_t fill) {
  // Entries below oldN are not rewritten, so the old contents must come through allocInts intact.
  // Growing from 3 to 5 writes fill to entries 3 and 4 only.
  allocInts(zc, p, static_cast<uint64_t>(newN));
  std::fill(*p + oldN, *p + newN, fill);
}

void growArray(ZV_context *zc, double **p, int64_t oldN, int64_t newN, double fill) {
  allocDoubles(zc, p, static_cast<uint64_t>(newN));
  std::fill(*p + oldN, *p + newN, fill);
}

void growArray(ZV_context *zc, char **p, int64_t oldN, int64_t newN, char fill) {
  allocChars(zc, p, static_cast<uint64_t>(newN));
  std::fill(*p + oldN, *p + newN, fill);
}

void growArray(ZV_context *zc, char ***p, int64_t oldN, int64_t newN) {
  // A fresh block, so that a failed allocation keeps the names.
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(char *) * static_cast<uint64_t>(newN));
  auto *names = static_cast<char **>(block);
  // Only pointers are copied: the strings pass to the new block, and the old block alone is freed.
  // The added entries are not written here, so their NULL has to come from allocBytes.
  std::copy(*p, *p + oldN, names);
  std::free(*p);
  *p = names;
}

void freeNameList(char ***names, int64_t n) {
  if (*names == nullptr) return;
  // Single names may be NULL, which free ignores, but n must not exceed the length of the list.
  for (int64_t k = 0; k < n; ++k) std::free((*names)[k]);
  std::free(*names);
  *names = nullptr;
}

void freeItemArrays(ZV_context *zc) {
  for (double **p : {&zc->app_x, &zc->app_xLoBnds, &zc->app_xLoTight, &zc->app_xUpBnds, &zc->app_xUpTight,
                     &zc->app_objGrad, &zc->app_hessVec, &zc->app_l, &zc->app_lambdaInitVars,
                     &zc->app_xNodeLoBnds, &zc->app_xNodeUpBnds, &zc->app_xMipStart, &zc->app_xFeasTols,
                     &zc->app_xScaleFactors, &zc->app_xScaleCenters, &zc->app_c, &zc->app_cConstants,
                     &zc->app_cLoBnds, &zc->app_cUpBnds, &zc->app_cFeasTols, &zc->app_cScaleFactors,
                     &zc->app_jac, &zc->app_hess, &zc->rsd_jac, &zc->rsd_r, &zc->rsd_constants, &zc->fcgaObjGrad,
                     &zc->fcgaJac}) {
    freeDoubles(p);
  }
  for (int32_t **p : {&zc->app_xType, &zc->app_xInitGiven, &zc->app_xTypeSaved, &zc->app_ccPartner,
                      &zc->app_xLinear, &zc->app_xPriorities, &zc->app_xIntvarStrategies, &zc->app_xHonorBnds,
                      &zc->app_xContinuousFlags, &zc->app_cType, &zc->app_cFnType, &zc->app_cSplit,
                      &zc->app_cHonorBnds, &zc->app_jacIndexCons, &zc->app_jacIndexVars, &zc->app_jacRowCounts,
                      &zc->app_hessIndexVars1, &zc->app_hessIndexVars2, &zc->rsd_type}) {
    freeInts(p);
  }
  for (int64_t **p : {&zc->app_jacRowStarts, &zc->rsd_jacIndexRsds, &zc->rsd_jacIndexVars}) freeInt64s(p);
  freeChars(&zc->app_jacSources);
  freeNames(zc);
}

void freeNames(ZV_context *zc) {
  freeChars(&zc->objName);
  freeNameList(&zc->app_xNames, zc->app_n);
  freeNameList(&zc->app_cNames, zc->app_m);
}
