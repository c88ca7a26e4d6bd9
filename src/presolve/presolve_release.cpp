/*
 * Gives back the arrays of the presolved-problem set-up in one loop per element type, because each
 * release helper takes a pointer to one type.
 */
#include "presolve/presolve_release.h"

#include <initializer_list>

#include "context/alloc.h"

void freePresolvedSetUp(ZV_context *zc) {
  // The loops run over addresses of the context's fields, so a new set-up array has to join the
  // list of its type.
  for (int64_t **p : {&zc->pre_jacAppPos, &zc->pre_jacTwinPos, &zc->app_jacMap, &zc->pre_hessRowStart,
                      &zc->pre_hessIndexVars2_64, &zc->pre_rsdJacRowStart, &zc->pre_rsdJacIndexVars}) {
    freeInt64s(p);
  }
  for (double **p : {&zc->pre_rsdJac, &zc->pre_varScaleFactors, &zc->pre_varScaleShifts, &zc->pre_ccScaleFactors,
                     &zc->pre_xFeasTols, &zc->pre_cFeasTols, &zc->pre_ccFeasTols}) {
    freeDoubles(p);
  }
  for (int32_t **p : {&zc->pre_xType, &zc->pre_linearVar, &zc->pre_xHonorBnds, &zc->pre_cHonorBnds,
                      &zc->pre_ccPartner, &zc->app_cPresolveRemoved, &zc->app_xPresolveType,
                      &zc->app_ccPresolveRemoved, &zc->app_xConsKind,
                      &zc->app_xLoUsed, &zc->app_xUpUsed}) {
    freeInts(p);
  }
}
