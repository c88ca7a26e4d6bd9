// The entry of the MPS file calls: a bad context gives -516, a context of the
// older interface -515, a missing file name -517 (not sticky), a call made
// back during another call on the context -515; work() then runs with the
// context mutex held, and memory running out inside it gives -503.
#pragma once

#include <utility>

#include "context/api_call.h"

template <typename Work>
int mpsFileCall(ZV_context *zc, const char *fn, const char *filename, Work &&work) {
  const ApiCall call{zc, fn, CallKind::Query};
  if (checkContextPointer(zc, 0, fn) != 0) return -516;
  // A context of the older interface holds no model to read into or write.
  if (int rc = call.contextCreated()) return rc;
  if (int rc = call.notNull(filename, "filename")) return rc;
  const ContextLock lock(zc);
  if (!lock.held()) return refuseReentrantCall(zc, fn);
  return call.guarded(std::forward<Work>(work));
}
