/*
 * Owns the storage behind the quasi-Newton update: one record per context, created on first
 * request, with separately sized arrays hanging off it. The record comes first, then the
 * derivative and pair arrays, the KKT arrays and the work block, each allocated by its own call.
 * Both sizing functions free their earlier arrays, so they can be called again when the dimensions
 * change.
 */
#include "activeset/quasinewton/quasi_newton_memory.h"

#include <algorithm>

#include "context/alloc.h"

namespace {

void freeArrays(LbfgsMemory &mem) {
  for (double **p : {&mem.prevObjGrad, &mem.prevJac, &mem.lagGradNew, &mem.lagGradOld, &mem.lbfgsS, &mem.lbfgsY,
                     &mem.lbfgsR}) {
    freeDoubles(p);
  }
}

void freeKktArrays(LmKktCorrection &kkt) {
  for (double **p : {&kkt.lmKktC, &kkt.lmKktU, &kkt.lmKktV, &kkt.lmKktWork}) freeDoubles(p);
}

// Keeps a zero dimension from requesting an empty array.
uint64_t atLeastOne(int64_t n) { return static_cast<uint64_t>(std::max<int64_t>(n, 1)); }

}  // namespace

LbfgsMemory &quasiNewtonMemory(ZV_context *zc) {
  if (zc->lbfgsMemory == nullptr) {
    void *block = nullptr;
    allocBytes(zc, &block, sizeof(LbfgsMemory));
    zc->lbfgsMemory = static_cast<LbfgsMemory *>(block);
    zc->lbfgsMemory->lbfgsTheta = 1.0;
  }
  return *zc->lbfgsMemory;
}

void allocQuasiNewtonArrays(ZV_context *zc, LbfgsMemory &mem, int32_t n, int64_t nnzJ, int32_t lmsize) {
  freeArrays(mem);
  const uint64_t un = atLeastOne(n);
  allocDoubles(zc, &mem.prevObjGrad, un);
  allocDoubles(zc, &mem.prevJac, atLeastOne(nnzJ));
  allocDoubles(zc, &mem.lagGradNew, un);
  allocDoubles(zc, &mem.lagGradOld, un);
  mem.keepPrevDerivs = 1;
  // The upper bound protects the fixed-size work block and the stack buffers of 2 *
  // kLbfgsMaxMemory entries.
  mem.lmsize = std::clamp(lmsize, 0, kLbfgsMaxMemory);
  mem.lbfgsTheta = 1.0;
  mem.lbfgsUpdateCount = 0;
  mem.lbfgsPairCount = 0;
  mem.lbfgsOldest = 1;
  mem.lbfgsNewest = 1;
  // For example, lmsize 10 gives a leading dimension of 20 and 400 entries in R; lmsize 0 still
  // gives 2.
  mem.lbfgsLdR = 2 * std::max(mem.lmsize, 1);
  if (mem.lmsize == 0) return;
  const uint64_t ld = static_cast<uint64_t>(mem.lbfgsLdR);
  allocDoubles(zc, &mem.lbfgsR, ld * ld);
  allocDoubles(zc, &mem.lbfgsS, un * static_cast<uint64_t>(mem.lmsize));
  allocDoubles(zc, &mem.lbfgsY, un * static_cast<uint64_t>(mem.lmsize));
}

void allocLmKktArrays(ZV_context *zc, LbfgsMemory &mem, int32_t nC, int32_t nK) {
  LmKktCorrection &kkt = mem.kkt;
  freeKktArrays(kkt);
  kkt.lmKktNC = std::max(nC, 1);
  kkt.lmKktNK = std::max(nK, 1);
  const uint64_t c = static_cast<uint64_t>(kkt.lmKktNC), k = static_cast<uint64_t>(kkt.lmKktNK);
  allocDoubles(zc, &kkt.lmKktC, c * c);
  allocDoubles(zc, &kkt.lmKktU, k * c);
  allocDoubles(zc, &kkt.lmKktV, k * c);
  allocDoubles(zc, &kkt.lmKktWork, k);
}

void lmWorkAlloc(ZV_context *zc) {
  LbfgsMemory &mem = quasiNewtonMemory(zc);
  // An existing block is kept with its contents, because the products D, SS and L carry over from
  // one update to the next.
  if (mem.lbfgsWork != nullptr) return;
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(LbfgsWork));
  mem.lbfgsWork = static_cast<LbfgsWork *>(block);
}

void releaseQuasiNewtonMemory(ZV_context *zc) {
  LbfgsMemory *mem = zc->lbfgsMemory;
  if (mem == nullptr) return;
  // The arrays and the work block go before the record, which holds the only pointers to them used
  // here.
  freeArrays(*mem);
  freeKktArrays(mem->kkt);
  void *work = mem->lbfgsWork;
  freeBytes(&work);
  void *block = mem;
  freeBytes(&block);
  zc->lbfgsMemory = nullptr;
}

void clearQuasiNewtonState(ZV_context *zc) {
  releaseQuasiNewtonMemory(zc);
  zc->quasiNewtonAllocated = 0;
  zc->lbfgsRows = zc->lbfgsCols = 1;
}
