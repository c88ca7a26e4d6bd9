// Release of the arrays that the cone data owns.
#include "interior/cones/cone_data.h"

#include <initializer_list>

#include "context/alloc.h"

// The counts numCones and coneDim stay as they are, and the kernels test numCones, not the arrays,
// to decide whether there are cones.
void freeConeMapArrays(ConeData *cd) {
  for (int32_t **p : {&cd->lbFreed, &cd->conCone, &cd->coneCon, &cd->coneSize, &cd->coneKind, &cd->coneStart,
                      &cd->mapVar, &cd->mapRow}) {
    freeInts(p);
  }
  for (double **p : {&cd->coneDetW, &cd->mapCoef, &cd->rowConst, &cd->coneW, &cd->coneIdentity, &cd->coneSqrtS,
                     &cd->coneSqrtW}) {
    freeDoubles(p);
  }
  // Once set up, both point past the start of arrays held by the barrier state, so passing them to
  // a free would be invalid.
  cd->coneS = cd->coneZ = nullptr;
  cd->coneReady = 0;
}

void freeReformArrays(ConeData *cd) {
  for (int32_t **p : {&cd->conReform, &cd->reformCon, &cd->reformSize, &cd->reformAppCon, &cd->reformStart,
                      &cd->reformVar, &cd->reformRow}) {
    freeInts(p);
  }
  freeDoubles(&cd->reformCoef);
  freeDoubles(&cd->reformConst);
}

void freeConeArrays(ConeData *cd) {
  freeConeMapArrays(cd);
  freeReformArrays(cd);
}
