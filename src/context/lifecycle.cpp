#include "context/lifecycle.h"

#include <cfloat>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "context/api_guard.h"
#include "context/call_checks.h"
#include "context/model_instance.h"
#include "options/param_defaults.h"
#include "platform/mkl/mkl_service.h"
#include "testing/alloc_failure.h"

namespace {

// The platform math library is shared by the whole process: it is finalised
// only when the last live context, a root, is released. Creation and release
// update the count under one mutex.
std::mutex liveContextsMutex;
int liveContexts = 0;

void countNewContext() {
  const std::lock_guard<std::mutex> lock(liveContextsMutex);
  ++liveContexts;
}

// Takes zc off the count; a root that was the last live context finalises the
// platform library before anything else of it is released.
void retireContext(ZV_context *zc, bool mayFinalize) {
  const std::lock_guard<std::mutex> lock(liveContextsMutex);
  --liveContexts;
  if (mayFinalize && liveContexts == 0 && zc->rootContext == zc) MKL_Finalize();
}

void *allocContextBlock(size_t bytes) {
  return allocationShouldFail() ? nullptr : std::calloc(1, bytes);
}

// Takes the context's mutex for good: a release while another call runs on
// the context (in another thread, or from a routine it calls back) would
// free what that call still uses, so it is refused with -515.
int lockForRelease(ZV_context *zc, const char *fn) {
  ContextLock lock(zc, ContextLock::Busy::Refuse);
  if (!lock.held()) return refuseLock(lock, zc, fn);
  lock.handOver();
  return 0;
}

// Steps of ZVL_free after the handle checks and the lock; the context is
// already off the count.
int releaseHandle(ZV_context **zcp) {
  releaseContext(*zcp);
  *zcp = nullptr;
  return 0;
}

// A NULL address is reported on standard output; a NULL context behind it
// (as after a first release) is refused silently.
bool usableHandle(ZV_context **zcp, const char *fn, const char *warningName) {
  if (zcp == nullptr) {
    std::printf("WARNING: %s was passed a NULL handle (pointer to pointer).\n", warningName);
    return false;
  }
  return checkContextPointer(*zcp, 1, fn) == 0;
}

}  // namespace

int liveContextCount() {
  const std::lock_guard<std::mutex> lock(liveContextsMutex);
  return liveContexts;
}

ZV_context *newContext(ZvPutsRoutine puts, void *userParams, int *rc) {
  auto *zc = static_cast<ZV_context *>(allocContextBlock(sizeof(ZV_context)));
  auto *timers = zc ? static_cast<TimerBlock *>(allocContextBlock(sizeof(TimerBlock))) : nullptr;
  if (zc == nullptr || timers == nullptr) {
    std::free(zc);
    if (puts != nullptr) {
      puts("Out of memory -- cannot create Zorvan solver instance.\n", userParams);
    } else {
      std::fputs("Out of memory -- cannot create Zorvan solver instance.\n", stdout);
    }
    if (rc != nullptr) *rc = -503;
    return nullptr;
  }
  if (rc != nullptr) *rc = 0;
  zc->putsCallback = puts;
  zc->magic = ZV_CONTEXT_MAGIC;
  zc->headerWord = -1;
  zc->objConvexity = -1;
  zc->userParams = userParams;
  pthread_mutex_init(&zc->apiMutex, nullptr);
  zc->timers = timers;
  resetOptionsToDefaults(zc);
  pthread_mutex_lock(&zc->apiMutex);
  resetResolvedAlgorithm(zc);
  zc->fdRelErrBound = DBL_EPSILON;
  zc->fdCurvFactor = 1.0;
  zc->solveState = SOLVE_STATE_READY;
  zc->freeMklBuffers = 1;
  zc->rootContext = zc;
  pthread_mutex_unlock(&zc->apiMutex);
  countNewContext();
  return zc;
}

void resetResolvedAlgorithm(ZV_context *zc) {
  zc->resolvedAlgorithm = 0;
  zc->resolvedBarMurule = 0;
  zc->resolvedBarInitpt = 0;
  zc->actInitRadius = 10.0;
}

int initModel(ZV_context *zc) {
  pthread_mutex_lock(&zc->apiMutex);
  zc->newInterfaceReady = 1;
  if (newModelInstance(zc, nullptr, nullptr) == nullptr) {
    pthread_mutex_unlock(&zc->apiMutex);
    return -1;
  }
  // The optional per-item arrays, the host callback slots and the linear-term
  // records start NULL, the set-flags and MIP counters 0 (the block is zero-filled).
  zc->objGoal = 0;
  zc->objType = -1;
  zc->objFnType = 0;
  zc->modelChangeLevel = 0;
  zc->primalInitMissing = 1;
  zc->dualInitMissing = 1;
  zc->app_ncc = 0;
  zc->problemLoaded = 1;
  zc->objScaleFactor = 1.0;
  zc->bestFeasObj = DBL_MAX;
  zc->bestFeasFeasError = DBL_MAX;
  zc->bestFeasOptError = DBL_MAX;
  pthread_mutex_unlock(&zc->apiMutex);
  return 0;
}

void releaseModel(ZV_context *zc) {
  freeModelInstance(zc->model);
  zc->model = nullptr;
}

void clearSolveWork(ZV_context *zc) {
  const size_t begin = offsetof(ZV_context, solveWorkBegin);
  std::memset(reinterpret_cast<char *>(zc) + begin, 0, sizeof(ZV_context) - begin);
}

extern "C" {

ZV_API int ZV_new(ZV_context_ptr *zcp) {
  if (zcp == nullptr) return -516;
  int rc = 0;
  *zcp = newContext(nullptr, nullptr, &rc);
  if (*zcp == nullptr) return rc;
  if (initModel(*zcp) == 0) return 0;
  ZV_free(zcp);
  return -503;
}

ZV_API ZV_context_ptr ZVL_new(void) { return newContext(nullptr, nullptr, nullptr); }

ZV_API int ZVL_free(ZV_context_ptr *zcp) {
  if (!usableHandle(zcp, "ZVL_free", "ZV_free()/ZVL_free()")) return -516;
  if (lockForRelease(*zcp, "ZVL_free") != 0) return -515;
  retireContext(*zcp, false);
  return releaseHandle(zcp);
}

ZV_API int ZV_free(ZV_context_ptr *zcp) {
  if (!usableHandle(zcp, "ZV_free", "ZV_free()")) return -516;
  if (lockForRelease(*zcp, "ZV_free") != 0) return -515;
  retireContext(*zcp, true);
  releaseModel(*zcp);
  return releaseHandle(zcp);
}

}  // extern "C"
