// The owner of a sub-solve and the stop request its run shares with the
// sub-solves, which read and raise it from several threads.
#pragma once

#include "context/context.h"

// The context that owns a sub-solve: the first member of its run record.
inline ZV_context *runOwner(const void *runControl) { return *static_cast<ZV_context *const *>(runControl); }

inline bool runStopRequestedOf(const ZV_context *owner) {
  return __atomic_load_n(&owner->runStopRequested, __ATOMIC_ACQUIRE) != 0;
}
inline void requestRunStop(ZV_context *owner) { __atomic_store_n(&owner->runStopRequested, 1, __ATOMIC_RELEASE); }
