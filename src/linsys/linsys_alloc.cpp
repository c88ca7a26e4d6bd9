// Storage of the barrier systems for their form and back end. A reset frees
// before it allocates, so a system never holds arrays of two layouts.
#include "linsys/linsys_alloc.h"

#include <initializer_list>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_setup.h"
#include "linsys/linsys_size.h"
#include "linsys/ma86_calls.h"
#include "linsys/ma97_calls.h"
#include "linsys/pardiso_release.h"
#include "zorvan.h"

namespace {

// MA57 ICNTL(7): threshold pivoting.
constexpr int kMa57PivotingControl = 6;
constexpr int64_t kMa57ThresholdPivoting = 1;

bool qr(const ZV_context *zc) { return zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR; }
// Allocation and release both ask this, so the solver choice and linsysShared must not change
// between the two; otherwise freeaug would skip arrays that exist. The same holds for the KKT test
// below and the algorithm choice.
bool augWithoutStorage(const ZV_context *zc) { return qr(zc) || zc->barrierState->linsysShared != 0; }
bool kktWithoutStorage(const ZV_context *zc) { return qr(zc) || zc->resolvedAlgorithm != ZV_ALG_BAR_DIRECT; }

uint64_t len(int64_t n) { return static_cast<uint64_t>(n); }

// MA27's work arrays sit in the context slot of the system (1 AUG, 2 KKT),
// where MA27BD may grow them.
void allocMa27Slots(ZV_context *zc, LinsysId id, const MaStorageLengths &l) {
  allocInt64s(zc, &zc->ma27IKEEP[id], len(l.keep));
  allocInt64s(zc, &zc->ma27IW1[id], len(l.workInts));
  allocInt64s(zc, &zc->ma27IW[id], len(l.factorInts));
  allocDoubles(zc, &zc->ma27A[id], len(l.factorReals));
  // The capacities are stored beside the arrays in the context and have to change with them
  // whenever an array is replaced.
  zc->ma27LIW[id] = l.factorInts;
  zc->ma27LA[id] = l.factorReals;
}

void allocMa57Storage(ZV_context *zc, LinsysData *sys, const MaStorageLengths &l) {
  allocInt64s(zc, &sys->keep, len(l.keep));
  allocInt64s(zc, &sys->workInts, len(l.workInts));
  allocInt64s(zc, &sys->factorInts, len(l.factorInts));
  allocDoubles(zc, &sys->factorReals, len(l.factorReals));
}

// form and backEnd must be set before the call: the form decides dim and nnz, from which the array
// lengths follow, and the back end decides which index arrays exist.
void allocSystem(ZV_context *zc, LinsysId id) {
  BarrierState *bs = zc->barrierState;
  LinsysData *sys = &zc->linsysData[id];
  linsysSize(zc, id, sys->form, &sys->dim, &sys->nnz);
  const int64_t n = sys->dim, e = sys->nnz;
  const int32_t backEnd = sys->backEnd;
  const bool ma = backEnd == ZV_LINSOLVER_MA27 || backEnd == ZV_LINSOLVER_MA57;
  // PARDISO gets 64-bit column indices and a permutation with one element per matrix entry; the
  // other back ends use 32-bit columns.
  if (backEnd == ZV_LINSOLVER_MKLPARDISO) {
    allocInt64s(zc, &sys->colIndex64, len(e));
    allocInt64s(zc, &sys->rowPerm, len(e));
  } else {
    allocInts(zc, &sys->colIndex, len(e));
  }
  // MA27 and MA57 read the matrix as coordinate triples, so they need a row index for each entry
  // besides the row starts.
  if (ma) allocInts(zc, &sys->rowIndex, len(e));
  if (backEnd == ZV_LINSOLVER_MA86 || backEnd == ZV_LINSOLVER_MA97) {
    allocInts(zc, &sys->rowStart32, len(n + 1));
    allocInts(zc, &sys->order, len(n));
  }
  allocInts(zc, &sys->rowFill, len(n));
  allocInt64s(zc, &sys->rowStart, len(n + 1));
  allocDoubles(zc, &sys->values, len(e));
  if (id == LINSYS_KKT) allocInt64s(zc, &bs->kktDiagPos, len(bs->numPrimal));
  // Form 2 eliminates the bound rows, form 3 all rows but the equalities: 10 constraint rows with
  // 4 equalities give 6 scale factors and 6 right-hand side entries. With nothing eliminated
  // neither array is allocated.
  const int64_t eliminatedRows = sys->form == 2 ? bs->numBoundRows : sys->form == 3 ? bs->numDual - bs->numEqRows : 0;
  if (eliminatedRows > 0) {
    allocDoubles(zc, &sys->elimScale, len(eliminatedRows));
    allocDoubles(zc, &sys->elimRhs, len(eliminatedRows));
  }
  if (!ma) return;
  const MaStorageLengths l = maStorageLengths(backEnd, n, e);
  sys->keepLen = l.keep;
  sys->workIntsLen = l.workInts;
  sys->factorIntsLen = l.factorInts;
  sys->factorRealsLen = l.factorReals;
  if (backEnd == ZV_LINSOLVER_MA27) {
    allocMa27Slots(zc, id, l);
  } else {
    allocMa57Storage(zc, sys, l);
  }
}

// Frees the arrays of all layouts, whatever the current form. Only the MA97 and MA86 releases
// depend on backEnd, so it must still name the back end that built the factors.
void freeSystem(ZV_context *zc, LinsysId id) {
  LinsysData *sys = &zc->linsysData[id];
  if (sys->backEnd == ZV_LINSOLVER_MA97) releaseMa97(sys);
  if (sys->backEnd == ZV_LINSOLVER_MA86) releaseMa86(sys);
  for (int32_t **p : {&sys->colIndex, &sys->rowIndex, &sys->rowFill, &sys->order, &sys->rowStart32}) freeInts(p);
  for (int64_t **p : {&sys->rowStart, &sys->colIndex64, &sys->rowPerm, &sys->keep, &sys->workInts, &sys->factorInts}) {
    freeInt64s(p);
  }
  for (double **p : {&sys->values, &sys->elimScale, &sys->elimRhs, &sys->factorReals}) freeDoubles(p);
  for (int64_t **p : {&zc->ma27IKEEP[id], &zc->ma27IW1[id], &zc->ma27IW[id]}) freeInt64s(p);
  freeDoubles(&zc->ma27A[id]);
  zc->ma27LIW[id] = zc->ma27LA[id] = 0;
  sys->keepLen = sys->workIntsLen = sys->factorIntsLen = sys->factorRealsLen = 0;
  // destroyLinearSystems can get here without a barrier state, in which case there are no KKT maps
  // to reach.
  if (id != LINSYS_KKT || zc->barrierState == nullptr) return;
  BarrierState *bs = zc->barrierState;
  freeInt64s(&bs->kktDiagPos);
  // allocSystem does not create these three form-3 maps, but they describe the layout being freed
  // and must go with it.
  for (int32_t **p : {&bs->kktForm3SumStart, &bs->kktForm3NoDiag, &bs->kktForm3RowTail}) freeInts(p);
}

void clearSize(LinsysData *sys) {
  sys->dim = 0;
  sys->nnz = 0;
}

// Called after the set-up of a reset, so that MA57 leaves the reset with threshold pivoting. The
// regularisation then applies its no-pivoting floor only when the pivot tolerance is 0 or less.
void pivotThresholdForMa57(LinsysData *sys) {
  if (sys->backEnd == ZV_LINSOLVER_MA57) sys->icntl[kMa57PivotingControl] = kMa57ThresholdPivoting;
}

}  // namespace

void allocaug(ZV_context *zc) {
  if (augWithoutStorage(zc)) {
    clearSize(&zc->linsysData[LINSYS_AUG]);
    return;
  }
  allocSystem(zc, LINSYS_AUG);
}

void freeaug(ZV_context *zc) {
  if (!augWithoutStorage(zc)) freeSystem(zc, LINSYS_AUG);
}

void resetaug(ZV_context *zc, int32_t form) {
  LinsysData *aug = &zc->linsysData[LINSYS_AUG];
  // The set-up clears the handle, so an initialised one is released first.
  releasePardisoHandle(zc, aug);
  freeaug(zc);
  // The new form has to be in place before allocaug, which sizes the arrays by it.
  aug->form = form;
  allocaug(zc);
  augLinsolverSetup(zc);
  pivotThresholdForMa57(aug);
  BarrierState *bs = zc->barrierState;
  // The old analysis and factors went with the arrays, so both are marked as outstanding. Clearing
  // the request keeps the same switch from being made twice.
  bs->augAnalysisDue = 1;
  bs->augFactored = 0;
  aug->formSwitchRequest = 0;
}

void barrierKKTalloc(ZV_context *zc) {
  if (kktWithoutStorage(zc)) {
    clearSize(&zc->linsysData[LINSYS_KKT]);
    return;
  }
  allocSystem(zc, LINSYS_KKT);
}

void barrierKKTfree(ZV_context *zc) {
  if (kktWithoutStorage(zc)) return;
  LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  // The handle goes before the matrix arrays. freeSystem does not release it, so each caller has
  // to.
  if (kkt->backEnd == ZV_LINSOLVER_MKLPARDISO) releasePardisoHandle(zc, kkt);
  freeSystem(zc, LINSYS_KKT);
}

// Same order as resetaug, except that barrierKKTfree already releases the PARDISO handle. The
// request cleared at the end is the one a poorly refined form 2 or 3 solve raises.
void barrierKKTreset(ZV_context *zc, int32_t form) {
  LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  barrierKKTfree(zc);
  kkt->form = form;
  barrierKKTalloc(zc);
  barrierKKTlinsolverSetup(zc);
  pivotThresholdForMa57(kkt);
  zc->barrierState->kktNeedAnalysis = 1;
  kkt->formSwitchRequest = 0;
}

// Gives up the storage but keeps the two system records, so they can be allocated again. The
// barrier state is required because the storage tests read it.
void releaseLinearSystems(ZV_context *zc) {
  if (zc->linsysData == nullptr || zc->barrierState == nullptr) return;
  releasePardisoHandle(zc, &zc->linsysData[LINSYS_AUG]);
  freeaug(zc);
  barrierKKTfree(zc);
}

// Skips the storage tests and frees both systems unconditionally, so it also works once the
// barrier state is gone. The records are freed last because the loop still reads them, and the
// null pointer makes a second call return at once.
void destroyLinearSystems(ZV_context *zc) {
  if (zc->linsysData == nullptr) return;
  for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
    releasePardisoHandle(zc, &zc->linsysData[id]);
    freeSystem(zc, id);
  }
  void *block = zc->linsysData;
  freeBytes(&block);
  zc->linsysData = nullptr;
}
