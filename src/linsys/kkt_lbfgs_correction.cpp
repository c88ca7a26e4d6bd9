// Barrier side of the L-BFGS KKT correction: the solve callable of the
// preparation (mode-1 KKT solves with private vectors per thread) and the
// correction of a finished KKT solve.
#include "linsys/kkt_lbfgs_correction.h"

#include <algorithm>

#include "activeset/quasinewton/lbfgs_kkt_correction.h"
#include "activeset/quasinewton/quasi_newton_memory.h"
#include "interior/state/barrier_state.h"
#include "linalg/work_array.h"
#include "linsys/linsys_backend_solve.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_solve.h"
#include "zorvan.h"

namespace {

// Vectors of one mode-1 solve: outputs (nK), condensed rhs, best, work.
constexpr int64_t kSolveVectors = 4;

// The pair store, when it is sized for the KKT system in force.
LbfgsMemory *sizedMemory(ZV_context *zc) {
  if (zc->resolvedHessopt != ZV_HESSOPT_LBFGS) return nullptr;
  LbfgsMemory &mem = quasiNewtonMemory(zc);
  const BarrierState *bs = zc->barrierState;
  if (mem.lmsize == 0 || mem.lbfgsWork == nullptr || mem.kkt.lmKktU == nullptr) return nullptr;
  if (mem.kkt.lmKktNK != bs->numPrimal + bs->numDual || mem.kkt.lmKktNC < 2 * mem.lbfgsPairCount) return nullptr;
  return &mem;
}

}  // namespace

void barrierLmKktUpdate(ZV_context *zc) {
  LbfgsMemory *mem = sizedMemory(zc);
  if (mem == nullptr || mem->lbfgsPairCount == 0) return;
  const BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal;
  const int64_t nK = mem->kkt.lmKktNK;
  LmKktSystem sys;
  sys.noKktMatrix = zc->pre_isUnconstrained != 0;
  sys.threads = sys.noKktMatrix ? 1 : lmKktThreadCount(zc, zc->linsysData[LINSYS_KKT].backEnd);
  const WorkArray<double> vectors(zc, kSolveVectors * nK * sys.threads);
  // Each thread's back-end work, allocated here rather than in the workers.
  int64_t reals = 0, ints = 0;
  backEndSolveLengths(zc, LINSYS_KKT, &reals, &ints);
  reals = std::max<int64_t>(reals, 1);
  ints = std::max<int64_t>(ints, 1);
  const WorkArray<double> realWork(zc, reals * sys.threads);
  const WorkArray<int64_t> intWork(zc, ints * sys.threads);
  sys.solve = [&](double *rhs, int thread) {
    double *v = vectors.data() + kSolveVectors * nK * thread;
    const BackEndSolveWork work{realWork.data() + reals * thread, reals, intWork.data() + ints * thread, ints};
    barrierKKTsolve(zc, v, v + np, rhs, v + nK, v + 2 * nK, v + 3 * nK, 0, 1, &work);
  };
  lmKKTupdate(zc, *mem, zc->pre_n, sys);
}

void barrierLmKktCorrect(ZV_context *zc, double *x) {
  LbfgsMemory *mem = sizedMemory(zc);
  if (mem != nullptr) lmKKTcorrect(zc, *mem, zc->pre_n, x);
}

double lbfgsScaling(ZV_context *zc) {
  if (zc->resolvedHessopt != ZV_HESSOPT_LBFGS) return 1.0;
  const LbfgsMemory &mem = quasiNewtonMemory(zc);
  return mem.lmsize > 0 ? mem.lbfgsTheta : 1.0;
}
