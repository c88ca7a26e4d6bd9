// Barrier side of the quasi-Newton update: it passes the last step, the
// presolved multipliers, the objective weighting of the penalised form and
// the phase counters; the dense bfgs/sr1 store is the stored Hessian.
#include "interior/derivatives/barrier_quasi_newton.h"

#include <algorithm>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "activeset/quasinewton/quasi_newton_update.h"
#include "context/scratch_array.h"
#include "interior/state/barrier_state.h"

namespace {

constexpr int32_t kPhaseObjective = 2, kPhaseSwitchedOff = 3;

}  // namespace

void syncBarrierPhase(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t phase = bs->switchMode != 0 ? kPhaseSwitchedOff : kPhaseObjective;
  if (phase == bs->barrierPhase) return;
  bs->barrierPhase = phase;
  bs->barrierPhase2Iters = 0;
  bs->barrierPhase3Iters = 0;
}

void countBarrierPhaseStep(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->barrierPhase == kPhaseObjective) ++bs->barrierPhase2Iters;
  if (bs->barrierPhase == kPhaseSwitchedOff) ++bs->barrierPhase3Iters;
}

void keepDerivativesForQuasiNewton(ZV_context *zc) {
  LbfgsMemory *mem = zc->lbfgsMemory;
  if (mem == nullptr) return;
  if (mem->prevObjGrad != nullptr) std::copy(zc->pre_objGrad, zc->pre_objGrad + zc->pre_n, mem->prevObjGrad);
  if (mem->prevJac != nullptr) std::copy(zc->pre_jac, zc->pre_jac + zc->pre_nnzJ, mem->prevJac);
}

void barrierQuasiNewtonUpdate(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  syncBarrierPhase(zc);
  const int32_t n = zc->pre_n;
  Scratch<double> y(zc, n), Bs(zc, n), r(zc, n);
  QuasiNewtonRequest rq;
  rq.n = n;
  rq.method = zc->resolvedHessopt;
  // The solve's accepted iterations (the step count restarts with every mu);
  // without a step copy the store restarts.
  rq.iterationCount = bs->qnStep != nullptr ? zc->nIters : 0;
  rq.dense = zc->pre_hess;
  rq.step = bs->qnStep;
  rq.y = y.get();
  rq.Bs = Bs.get();
  rq.r = r.get();
  rq.lambda = zc->pre_l;
  rq.barrierPhase = bs->barrierPhase;
  rq.barrierPhase2Iters = bs->barrierPhase2Iters;
  rq.barrierPhase3Iters = bs->barrierPhase3Iters;
  rq.objWeightActive = bs->penaltyActive;
  rq.objSwitchedOff = bs->switchMode != 0 ? 1 : 0;
  rq.objWeight = bs->penaltyScale;
  quasiNewtonUpdate(zc, rq);
}
