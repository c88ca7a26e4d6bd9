// The barrier block of the context: its creation and release, and the two
// slack extremes the barrier-parameter update and the optimality check read.
#include "interior/state/barrier_state.h"

#include <algorithm>
#include <cfloat>
#include <initializer_list>

#include "context/alloc.h"
#include "interior/cg/cg_step_arrays.h"
#include "interior/cones/cone_data.h"
#include "linalg/work_array.h"
#include "linsys/cg_precond.h"

namespace {

// Takes the addresses of the fields, so that freeArray works on the pointers in the block and not
// on copies.
template <typename T>
void freeAll(std::initializer_list<T **> arrays) {
  for (T **p : arrays) freeArray(p);
}
// The array is passed by reference so that N is deduced from the field; resizing such a field in
// BarrierState needs no change here.
template <typename T, size_t N>
void freeSet(T *(&arrays)[N]) {
  for (T *&p : arrays) freeArray(&p);
}

// A new array field of BarrierState has to be added here with its element type, or it leaks when
// the block goes. The cone arrays and those of the CG step are released separately by
// freeBarrierState.
void freeArrays(BarrierState *bs) {
  freeAll<double>({&bs->x, &bs->xTrial, &bs->objGrad, &bs->stepDir, &bs->stepDirSaved, &bs->hessProduct,
                    &bs->lambda, &bs->lambdaLS, &bs->lambdaKept, &bs->lambdaLSPlus, &bs->dualStep, &bs->conResid,
                    &bs->conResidTrial, &bs->conValues, &bs->jacRowNorms, &bs->jacValues, &bs->fixedValue,
                    &bs->boundValue, &bs->xLoBarrier, &bs->xUpBarrier, &bs->cLoBarrier, &bs->cUpBarrier,
                    &bs->slackDiag, &bs->slackDiagInv, &bs->slackStepFrac, &bs->presolvedWork, &bs->filterObj,
                    &bs->filterInfeas, &bs->switchResid, &bs->compWork, &bs->compWorkSaved, &bs->compSwitchWork,
                    &bs->qnStep, &bs->wdX, &bs->wdGrad, &bs->wdHessProduct, &bs->wdStep, &bs->wdLambda,
                    &bs->wdResid, &bs->wdDualStep, &bs->preLambda, &bs->refineStart, &bs->refineWork,
                    &bs->qrWork, &bs->qrJacobian, &bs->qrSquare, &bs->pardisoWork,
                    &bs->elimValues, &bs->ataValues, &bs->proxDiag, &bs->slackResetVec,
                    &bs->conResidSqTrial, &bs->proxCenter, &bs->proxDiff, &bs->secondStep,
                    &bs->dualStepSecond, &bs->restart.switchPoint, &bs->restart.restartPoint,
                    &bs->restart.residWork});
  freeSet(bs->stepWork);
  freeSet(bs->kktVectors);
  freeSet(bs->rowWork);
  freeSet(bs->slackWork);
  freeSet(bs->directPrimal);
  freeSet(bs->directRow);
  freeSet(bs->fdHessWork);
  freeSet(bs->qrReals);
  freeSet(bs->qrDirect);
  freeSet(bs->qrInts);
  freeAll<int32_t>({&bs->jacRow, &bs->jacCol, &bs->jacColCount, &bs->hessColCount, &bs->conRow, &bs->rowUpperSide,
                 &bs->rowFlag, &bs->fixedVar, &bs->boundVar, &bs->boundSide, &bs->rowEliminated, &bs->rowShift,
                 &bs->elimCols, &bs->ataRows, &bs->ataCols, &bs->hessMissingDiag,
                 &bs->kktForm3SumStart, &bs->kktForm3NoDiag, &bs->kktForm3RowTail, &bs->varHonorBounds});
  freeArray(&bs->penaltyCons);
  freeArray(&bs->eqJacColStart);
  // The contents go before the record that holds their pointers. The record is freed through a
  // local void pointer, so the field itself must be cleared by hand.
  if (bs->cgPrecond != nullptr) {
    cgPrecondFree(bs->cgPrecond);
    void *record = bs->cgPrecond;
    freeBytes(&record);
    bs->cgPrecond = nullptr;
  }
  freeAll<int64_t>({&bs->kktDiagPos, &bs->jacColStart, &bs->hessColStart, &bs->elimRowStart, &bs->elimEntryPos});
}

}  // namespace

// An existing block is returned unchanged, so values from an earlier run stay until something
// resets them. The block is raw bytes and no constructor runs, so a default member initializer in
// BarrierState would have no effect.
BarrierState *ensureBarrierState(ZV_context *zc) {
  if (zc->barrierState == nullptr) {
    void *block = nullptr;
    allocBytes(zc, &block, sizeof(BarrierState));
    zc->barrierState = static_cast<BarrierState *>(block);
  }
  return zc->barrierState;
}

// Does nothing without a block, so a repeated call is harmless. All that the block points to is
// released first, while zc->barrierState is still valid; clearing the pointer at the end lets
// ensureBarrierState create a new block.
void freeBarrierState(ZV_context *zc) {
  if (zc->barrierState == nullptr) return;
  freeArrays(zc->barrierState);
  freeCgStepArrays(zc);
  freeConeArrays(&zc->barrierState->cones);
  void *block = zc->barrierState;
  freeBytes(&block);
  zc->barrierState = nullptr;
}

// Here s points at the first inequality slack, not at the start of the iterate. The count spans
// inequality slacks, cone part and bound slacks, which lie next to each other. A NaN entry is
// passed over, because its comparison with the running value is false.
double maxSlack(const ZV_context *zc, const double *s) {
  const BarrierState *bs = zc->barrierState;
  const int32_t count = bs->numSlacks + bs->cones.coneDim;
  double largest = 0.0;
  for (int32_t i = 0; i < count; ++i) largest = std::max(largest, s[i]);
  return largest;
}

// Expects s to start at the first inequality slack, as maxSlack does. With cone entries but no
// inequality or bound slacks, both loops are empty and DBL_MAX comes back.
double minSlack(const ZV_context *zc, const double *s) {
  const BarrierState *bs = zc->barrierState;
  if (bs->numSlacks + bs->cones.coneDim < 1) return 0.0;
  double smallest = DBL_MAX;
  for (int32_t i = 0; i < bs->numIneqRows; ++i) smallest = std::min(smallest, s[i]);
  // The bound slacks lie after the cone part: with 2 inequality rows and coneDim 3 they begin at
  // s[5], and s[2] to s[4] are skipped.
  const double *bounds = s + bs->numIneqRows + bs->cones.coneDim;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) smallest = std::min(smallest, bounds[k]);
  return smallest;
}
