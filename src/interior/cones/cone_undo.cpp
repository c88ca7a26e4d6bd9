// Restoring the presolved problem after a barrier run: the function types,
// bound kinds and lower bounds that identification or reformulation changed,
// and the release of the cone and reformulation arrays.
#include "interior/cones/cone_undo.h"

#include "interior/state/barrier_state.h"
#include "interior/cones/cone_records.h"
#include "presolve/problem/classify.h"

int undoConeIdentification(ZV_context *zc) {
  if (zc->barrierState == nullptr) return 0;
  ConeData *cd = &zc->barrierState->cones;
  const bool problemKept = zc->conType != nullptr && zc->pre_cType != nullptr;
  for (int32_t i = 0; problemKept && i < cd->numCones; ++i) {
    const int32_t p = cd->coneCon[i];
    zc->conType[p] = BOUND_UPPER;
    if (cd->coneKind[i] != CONE_L2NORM) zc->pre_cType[p] = kFnTypeQuadratic;
  }
  cd->numCones = cd->coneDim = 0;
  cd->coneNnz = cd->coneKktNnz = 0;
  if (cd->lbFreed != nullptr && zc->pre_xLoBnds != nullptr && zc->pre_xBoundKind != nullptr) {
    for (int32_t j = 0; j < zc->pre_n; ++j) {
      if (cd->lbFreed[j] != 0) zc->pre_xLoBnds[j] = 0.0;
    }
    classifyVarBounds(zc);
  }
  freeConeMapArrays(cd);
  return 0;
}

int undoConeReformulation(ZV_context *zc) {
  if (zc->barrierState == nullptr) return 0;
  ConeData *cd = &zc->barrierState->cones;
  const bool problemKept = zc->conType != nullptr && zc->pre_cType != nullptr;
  for (int32_t j = 0; problemKept && j < cd->numReformulated; ++j) {
    const int32_t p = cd->reformCon[j];
    zc->pre_cType[p] = kFnTypeConic;
    zc->conType[p] = BOUND_UPPER;
  }
  cd->numReformulated = cd->reformRows = 0;
  cd->reformNnz = 0;
  freeReformArrays(cd);
  return 0;
}
