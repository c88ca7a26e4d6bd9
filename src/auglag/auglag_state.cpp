/*
 * Creates the method's block on first request and releases it in two stages: the vectors of a run,
 * or everything including debug files and clone. Pointers are cleared as memory goes, so the full
 * release can follow the partial one.
 */
#include "auglag/auglag_state.h"

#include "context/alloc.h"
#include "zorvan.h"

AugLagrState *augLagrStateOf(ZV_context *zc) {
  if (zc->augLagrState == nullptr) allocBytes(zc, &zc->augLagrState, sizeof(AugLagrState));
  return static_cast<AugLagrState *>(zc->augLagrState);
}

void augLagrFreeRunVectors(ZV_context *, AugLagrState *al) {
  freeDoubles(&al->point);
  freeDoubles(&al->mult);
  freeDoubles(&al->step);
  freeDoubles(&al->multStep);
  freeInts(&al->rowSlot);
  // freeBytes gets the address of a local copy, so the field itself has to be cleared by hand.
  void *data = al->callbackData;
  freeBytes(&data);
  al->callbackData = nullptr;
}

void augLagrFreeState(ZV_context *zc) {
  if (zc->augLagrState == nullptr) return;
  AugLagrState *al = static_cast<AugLagrState *>(zc->augLagrState);
  augLagrFreeRunVectors(zc, al);
  if (al->debugFiles != nullptr) {
    if (al->debugFiles->summary != nullptr) std::fclose(al->debugFiles->summary);
    if (al->debugFiles->profile != nullptr) std::fclose(al->debugFiles->profile);
    delete al->debugFiles;
    al->debugFiles = nullptr;
  }
  if (al->subContext != nullptr) ZV_free(&al->subContext);
  freeBytes(&zc->augLagrState);
}
