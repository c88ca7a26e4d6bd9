#include "context/lifecycle.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "context/item_arrays.h"
#include "context/model_instance.h"
#include "linalg/blas.h"
#include "options/param_defaults.h"
#include "output/message.h"

ZV_context *newContext(ZvPutsRoutine puts, void *userParams, int *rc) {
  auto *zc = static_cast<ZV_context *>(std::calloc(1, sizeof(ZV_context)));
  auto *timers = zc ? static_cast<TimerBlock *>(std::calloc(1, sizeof(TimerBlock))) : nullptr;
  if (zc == nullptr || timers == nullptr) {
    std::free(zc);
    const char *text = "Out of memory -- cannot create Zorvan solver instance.\n";
    if (puts != nullptr) {
      puts(text, userParams);
    } else {
      std::fputs(text, stdout);
    }
    if (rc != nullptr) *rc = -503;
    return nullptr;
  }
  if (rc != nullptr) *rc = 0;
  zc->putsCallback = puts;
  zc->magic = ZV_CONTEXT_MAGIC;
  zc->headerWord = -1;
  zc->userParams = userParams;
  pthread_mutex_init(&zc->apiMutex, nullptr);
  zc->timers = timers;
  resetOptionsToDefaults(zc);
  pthread_mutex_lock(&zc->apiMutex);
  zc->resolvedAlgorithm = 0;
  zc->resolvedBarMurule = 0;
  zc->resolvedBarInitpt = 0;
  zc->actInitRadius = 10.0;
  zc->solveState = SOLVE_STATE_READY;
  zc->freeMklBuffers = 1;
  zc->rootContext = zc;
  pthread_mutex_unlock(&zc->apiMutex);
  return zc;
}

// Gives a context made for the ZV_ interface its empty model; -1 when the
// model cannot be created.
static int initModel(ZV_context *zc) {
  pthread_mutex_lock(&zc->apiMutex);
  zc->newInterfaceReady = 1;
  if (newModelInstance(zc, nullptr, nullptr) == nullptr) {
    pthread_mutex_unlock(&zc->apiMutex);
    return -1;
  }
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

void releaseContext(ZV_context *zc) {
  pthread_mutex_lock(&zc->apiMutex);
  closeLogFile(zc);
  freeModelInstance(zc->model);
  zc->model = nullptr;
  freeItemArrays(zc);
  const SolverOptions &o = zc->options;
  char *strings[] = {o.cplexlibname, o.xpresslibname, o.blasoptionlib, o.tuner_optionsfile,
                     o.outdir,       o.outname,       o.out_csvname,   o.initptfile,
                     o.mip_initptfile, o.out_jsonname, o.debugoptionsname};
  for (char *s : strings) std::free(s);
  closeBlasLibrary(&zc->blasTable);
  for (int s = 0; s < 4; ++s) {
    std::free(zc->ma27IW[s]);
    std::free(zc->ma27A[s]);
    std::free(zc->ma27IKEEP[s]);
    std::free(zc->ma27IW1[s]);
  }
  std::free(zc->timers);
  std::free(zc->cpuInfo);
  zc->magic = 0;
  pthread_mutex_unlock(&zc->apiMutex);
  pthread_mutex_destroy(&zc->apiMutex);
  std::free(zc);
}

extern "C" {

ZV_API int ZV_new(ZV_context_ptr *zcp) {
  int rc = 0;
  ZV_context *zc = newContext(nullptr, nullptr, &rc);
  if (zcp != nullptr) *zcp = zc;
  if (zc == nullptr) return rc;
  if (initModel(zc) == 0) return 0;
  ZVL_free(zcp != nullptr ? zcp : &zc);
  return -503;
}

ZV_API ZV_context_ptr ZVL_new(void) { return newContext(nullptr, nullptr, nullptr); }

ZV_API int ZVL_free(ZV_context_ptr *zcp) {
  if (zcp == nullptr) {
    std::fputs("WARNING: ZV_free()/ZVL_free() was passed a NULL handle (pointer to pointer).\n", stdout);
    return -516;
  }
  ZV_context *zc = *zcp;
  if (zc == nullptr || zc->magic != ZV_CONTEXT_MAGIC) return -516;
  releaseContext(zc);
  *zcp = nullptr;
  return 0;
}

ZV_API int ZV_free(ZV_context_ptr *zcp) {
  if (zcp == nullptr) {
    std::fputs("WARNING: ZV_free() was passed a NULL handle (pointer to pointer).\n", stdout);
    return -516;
  }
  if (*zcp == nullptr || (*zcp)->magic != ZV_CONTEXT_MAGIC) return -516;
  return ZVL_free(zcp);
}

}  // extern "C"
