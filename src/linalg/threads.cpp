/*
 * Settles the thread counts and the math library's code branch for a solve from the solver options
 * and the processor count. initThreadingWithProcessors first makes sure the context has a
 * processor description, then picks the OpenMP thread count, and last configures MKL, whose own
 * count depends on that choice. The OpenMP and MKL settings stay in force after the call returns.
 */
#include "linalg/threads.h"

#include <omp.h>

#include <algorithm>

#include "context/alloc.h"
#include "linalg/cpu_info.h"
#include "output/message.h"
#include "platform/mkl/mkl_service.h"

namespace {

constexpr int32_t kMipMethodAuto = 0, kMipMethodBB = 1, kMipMethodMisqp = 3;
constexpr int32_t kAlgorithmMulti = 5;
constexpr int32_t kLinsolverMklPardiso = 6;

// Whether the solve runs parallel outer loops (tuner, multi-algorithm, multistart).
bool outerParallelRun(const SolverOptions &o) {
  return o.tuner == 1 || o.nlp_algorithm == kAlgorithmMulti || o.ms_enable == 1;
}

// Whether an automatic thread count may use many threads.
bool wantsManyThreads(const ZV_context *zc, bool treeRun) {
  const SolverOptions &o = zc->options;
  if (treeRun) return true;
  // The sum is widened to 64 bits so that two large 32-bit counts cannot overflow.
  if (!outerParallelRun(o)) return static_cast<int64_t>(zc->app_n) + zc->app_m >= 10000;
  // An inner layer that is in use and has a count of its own keeps the automatic outer count at
  // one thread.
  const bool innerHasOwnCount = (o.blas_numthreads != 0 && zc->blasSelection != 0) ||
                                (o.linsolver_numthreads != 0 && o.linsolver == kLinsolverMklPardiso) ||
                                (o.ms_numthreads != 0 && o.ms_enable != 0) ||
                                (o.conic_numthreads != 0 && o.bar_conic_enable != 0);
  return !innerHasOwnCount;
}

// The math-library code branch for the option cpuplatform.
int32_t chosenBranch(int32_t cpuplatform, const CpuInfo &cpu) {
  switch (cpuplatform) {
    case 1: return MKL_CBWR_COMPATIBLE;
    case 2: return MKL_CBWR_SSE2;
    case 3: return MKL_CBWR_AVX;
    case 4: return MKL_CBWR_AVX2;
    case 5: return MKL_CBWR_AVX512;
    // On an AMD processor where MKL names no specific branch, the feature flags decide, widest
    // vector set first.
    case -1:
      if (cpu.isAMD != 0 && cpu.branch == MKL_CBWR_AUTO) {
        return cpu.avx2 != 0 ? MKL_CBWR_AVX2 : cpu.avx != 0 ? MKL_CBWR_AVX : MKL_CBWR_SSE2;
      }
      return cpu.branch;
    default: return cpu.branch;
  }
}

}  // namespace

int32_t countOmpThreads() {
  int32_t threads = 1;
#pragma omp parallel
  {
    // omp_get_num_threads() gives 1 outside a parallel region, so it is asked inside one; only
    // thread 0 writes the shared variable.
    if (omp_get_thread_num() == 0) threads = omp_get_num_threads();
  }
  return std::max(threads, 1);
}

void initThreading(ZV_context *zc, int32_t *setupDone) {
  initThreadingWithProcessors(zc, setupDone, omp_get_num_procs());
}

void initThreadingWithProcessors(ZV_context *zc, int32_t *setupDone, int32_t processors) {
  // Done before the setupDone test, so a context without a description gets one even when the
  // model's set-up has already run.
  if (zc->cpuInfo == nullptr) {
    void *record = nullptr;
    allocBytes(zc, &record, sizeof(CpuInfo));
    zc->cpuInfo = static_cast<CpuInfo *>(record);
    detectCpu(zc, zc->cpuInfo);
  }
  if (*setupDone == 1) return;
  *setupDone = 1;
  zc->findiffThreadsUsed = 1;

  const SolverOptions &o = zc->options;
  const bool treeRun = zc->integerModel != 0 &&
                       (o.mip_method == kMipMethodBB || (o.mip_method == kMipMethodAuto && o.mip_relaxable != 0));
  const bool msParallel =
      o.ms_enable != 0 ||
      (o.mip_multistart != 0 &&
       (o.mip_method == kMipMethodMisqp || (o.mip_method == kMipMethodAuto && o.mip_relaxable == 0)));
  const bool manyThreads = o.numthreads < 0 && wantsManyThreads(zc, treeRun);

  // Stays 1 for a tree run, so MKL and threadsInUse then get 1 whatever count OpenMP is given.
  int32_t threads = 1;
  const int32_t procs = std::max(processors, 1);
  // Parallel regions nested inside an active one run on one thread, and the runtime may not shrink
  // the requested counts.
  omp_set_max_active_levels(1);
  omp_set_dynamic(0);
  if (treeRun) {
    const int32_t d = o.mip_numthreads > 0 ? o.mip_numthreads : o.numthreads > 0 ? o.numthreads : std::min(procs, 8);
    omp_set_num_threads(d);
  } else {
    // First match wins: the multistart count, a positive numthreads, the automatic choice for a
    // negative one (32 processors give 16 or 1), and for zero the OpenMP default as measured.
    int32_t d;
    if (msParallel && o.ms_numthreads > 0) {
      d = o.ms_numthreads;
      omp_set_num_threads(d);
    } else if (o.numthreads > 0) {
      d = o.numthreads;
      omp_set_num_threads(d);
    } else if (o.numthreads < 0) {
      d = manyThreads ? std::min(procs, 16) : 1;
      omp_set_num_threads(d);
    } else {
      d = countOmpThreads();
    }
    threads = std::max(d, 1);
    const int32_t inner = o.linsolver == kLinsolverMklPardiso ? o.linsolver_numthreads : o.blas_numthreads;
    const int32_t shown = std::max(threads, inner);
    if (shown > 1) {
      logMessage(zc, "Zorvan using up to %d threads.\n", shown);
    } else {
      logMessage(zc, "Zorvan using 1 thread.\n");
    }
  }

  MKL_Set_Dynamic(0);
  // Stored before chosenBranch runs, since that function reads it for the automatic and default
  // cases.
  zc->cpuInfo->branch = std::min(MKL_CBWR_Get_Auto_Branch(), 10);
  MKL_CBWR_Set(chosenBranch(o.cpuplatform, *zc->cpuInfo));
  if (o.blas_numthreads > 0) MKL_Domain_Set_Num_Threads(o.blas_numthreads, MKL_DOMAIN_BLAS);
  if (o.linsolver_numthreads > 0) MKL_Domain_Set_Num_Threads(o.linsolver_numthreads, MKL_DOMAIN_PARDISO);
  // With parallel outer loops, 8 threads each calling an 8-thread MKL would compete for the
  // processors, so MKL drops to 1. The domain counts set above still take precedence for BLAS and
  // PARDISO.
  MKL_Set_Num_Threads(threads > 1 && outerParallelRun(o) ? 1 : threads);
  zc->threadsInUse = threads;
}
