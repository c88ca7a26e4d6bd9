// Allocation of the CG step arrays of the barrier iteration.
#include "interior/cg/cg_step_arrays.h"

#include <initializer_list>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"

namespace {

// Manages the memory of the CG step as a record of pointers plus two vectors, normalStep and
// tangentStep, that hang directly on BarrierState. Allocation creates the record when there is
// none and then sizes the arrays in two groups, by primal and by dual dimension. A dimension of 0
// still requests one element. Freeing works from the arrays inward to the record that holds their
// pointers.
uint64_t atLeastOne(int32_t n) { return n > 0 ? static_cast<uint64_t>(n) : 1u; }

void sizeAll(ZV_context *zc, std::initializer_list<double **> arrays, int32_t n) {
  for (double **p : arrays) allocDoubles(zc, p, atLeastOne(n));
}

void freeEach(std::initializer_list<double **> arrays) {
  for (double **p : arrays) freeDoubles(p);
}

}  // namespace

void allocCgStepArrays(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs->cgArrays == nullptr) {
    void *record = nullptr;
    allocBytes(zc, &record, sizeof(CgStepArrays));
    bs->cgArrays = static_cast<CgStepArrays *>(record);
  }
  CgStepArrays *a = bs->cgArrays;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  sizeAll(zc,
          {&bs->normalStep, &bs->tangentStep, &a->modelGrad, &a->hessNormal, &a->normalStepComp,
           &a->firstIterate, &a->work[0], &a->work[1], &a->work[2], &a->work[3], &a->newtonStep,
           &a->newtonStepComp, &a->newtonTangent, &a->cgPrimal[0], &a->cgPrimal[1], &a->cgPrimal[2],
           &a->cgPrimal[3], &a->cgPrimal[4], &a->cgPrimal[5], &a->cgPrimal[6], &a->cgPrimal[7]},
          np);
  sizeAll(zc, {&a->cgRows[0], &a->cgRows[1], &a->cgRows[2], &a->cgMult, &a->rowWork[0], &a->rowWork[1]}, nd);
  // The record keeps the dimensions its arrays were sized for.
  a->numPrimal = np;
  a->numDual = nd;
}

void freeCgStepArrays(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (bs == nullptr) return;
  // These two are released before the record is tested, because they can be reached without it.
  freeEach({&bs->normalStep, &bs->tangentStep});
  CgStepArrays *a = bs->cgArrays;
  if (a == nullptr) return;
  freeEach({&a->modelGrad, &a->hessNormal, &a->normalStepComp, &a->firstIterate, &a->work[0], &a->work[1],
            &a->work[2], &a->work[3], &a->newtonStep, &a->newtonStepComp, &a->newtonTangent, &a->cgPrimal[0],
            &a->cgPrimal[1], &a->cgPrimal[2], &a->cgPrimal[3], &a->cgPrimal[4], &a->cgPrimal[5], &a->cgPrimal[6],
            &a->cgPrimal[7], &a->cgRows[0], &a->cgRows[1], &a->cgRows[2], &a->cgMult, &a->rowWork[0],
            &a->rowWork[1]});
  // The arrays had to go first, as their pointers live in this record. freeBytes gets the address
  // of a local copy, so the member is cleared separately; a later allocation then makes a new
  // record.
  void *record = a;
  freeBytes(&record);
  bs->cgArrays = nullptr;
}
