// Keeps the penalty of the complementarity pairs one value for the barrier
// objective, its gradient and the Hessian coupling, raised by the product
// test of the pair measures after accepted steps.
#include "interior/feasibility/comp_penalty.h"

#include "context/compcons_measures.h"
#include "interior/state/barrier_state.h"

void startCompConsPenalty(ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  zc->mpecPenalty = bs->compPenalty;
  zc->mpecPenaltyStall = 0;
  zc->mpecRefOptError = bs->compProductCap;
  zc->mpecRefOptErrorFloor = bs->compProductFloor;
  zc->mpecProductSum = zc->mpecProductSumPrev = 0.0;
  zc->mpecForceIncrease = 0;
  syncCompConsCoupling(zc);
}

void raiseCompConsPenalty(ZV_context *zc, const double *x) {
  BarrierState *bs = zc->barrierState;
  zc->mpecCompError = bs->term.compViolation;
  zc->barrierOptError = bs->optErr;
  compConsProductSum(zc, x);
  bs->compPenalty = zc->mpecPenalty;
}

void syncCompConsCoupling(ZV_context *zc) { zc->mpecUnitCoupling = zc->barrierState->switchMode != 0 ? 1 : 0; }
