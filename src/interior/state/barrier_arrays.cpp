// The arrays of the barrier block, sized by the dimensions of the run. The
// allocators resize what an earlier run left, so restarts reuse the storage.
#include "interior/state/barrier_arrays.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "zorvan.h"

namespace {

constexpr int64_t kRefineVectors = 4;
constexpr int64_t kQrWorkPerEntry = 66;
constexpr int64_t kQrWorkExtra = 64;
constexpr int64_t kQrDirectMinOrder = 100;

// Takes the addresses of the pointers, since the allocators set them. Counts must not be negative:
// the cast to unsigned would turn them into huge sizes.
void doubles(ZV_context *zc, std::initializer_list<double **> arrays, int64_t n) {
  for (double **p : arrays) allocDoubles(zc, p, static_cast<uint64_t>(n));
}
// Binding the array by reference lets the compiler deduce N, so each pointer of the set gets its
// own storage of n doubles.
template <size_t N>
void doubleSet(ZV_context *zc, double *(&arrays)[N], int64_t n) {
  for (double *&p : arrays) allocDoubles(zc, &p, static_cast<uint64_t>(n));
}
void ints(ZV_context *zc, std::initializer_list<int32_t **> arrays, int64_t n) {
  for (int32_t **p : arrays) allocInts(zc, p, static_cast<uint64_t>(n));
}
void int64s(ZV_context *zc, std::initializer_list<int64_t **> arrays, int64_t n) {
  for (int64_t **p : arrays) allocInt64s(zc, p, static_cast<uint64_t>(n));
}

// Reads the dimensions from the barrier state, so they must be final before this runs. Primal
// arrays cover the variables and their slacks, row arrays all barrier rows.
void allocCoreArrays(ZV_context *zc, BarrierState *bs) {
  const int64_t primal = bs->numPrimal, rows = bs->numDual;
  doubles(zc, {&bs->x, &bs->xTrial, &bs->objGrad, &bs->stepDir, &bs->stepDirSaved, &bs->hessProduct, &bs->secondStep},
          primal);
  allocDoubles(zc, &bs->dualStepSecond, static_cast<uint64_t>(rows));
  doubleSet(zc, bs->stepWork, primal);
  doubleSet(zc, bs->kktVectors, primal + rows);
  doubles(zc,
          {&bs->lambda, &bs->lambdaLS, &bs->lambdaKept, &bs->lambdaLSPlus, &bs->dualStep, &bs->conResid,
           &bs->conResidTrial, &bs->conValues, &bs->jacRowNorms},
          rows);
  doubleSet(zc, bs->rowWork, rows);
  allocDoubles(zc, &bs->jacValues, static_cast<uint64_t>(bs->jacNnz));
  // Parallel to jacValues: entry k of the three arrays describes one Jacobian entry.
  ints(zc, {&bs->jacRow, &bs->jacCol}, bs->jacNnz);
  ints(zc, {&bs->jacColCount, &bs->hessColCount}, primal);
  // One entry more than there are columns, which leaves room for the end of the last column.
  int64s(zc, {&bs->jacColStart, &bs->hessColStart}, primal + 1);
  // Indexed by presolved constraint, not by barrier row. barrierToAppMultipliers reads a negative
  // entry as a constraint without a row of its own.
  allocInts(zc, &bs->conRow, static_cast<uint64_t>(zc->pre_m));
  ints(zc, {&bs->rowUpperSide, &bs->rowFlag}, rows);
  allocInts(zc, &bs->fixedVar, static_cast<uint64_t>(bs->numFixed));
  allocDoubles(zc, &bs->fixedValue, static_cast<uint64_t>(bs->numFixed));
  ints(zc, {&bs->boundVar, &bs->boundSide}, bs->numBoundRows);
  allocDoubles(zc, &bs->boundValue, static_cast<uint64_t>(bs->numBoundRows));
  doubles(zc, {&bs->xLoBarrier, &bs->xUpBarrier}, bs->numVars);
  doubles(zc, {&bs->cLoBarrier, &bs->cUpBarrier}, bs->numConRows);
  doubles(zc, {&bs->slackDiag, &bs->slackDiagInv, &bs->slackStepFrac}, bs->numSlacks);
  doubleSet(zc, bs->slackWork, bs->numSlacks);
  allocDoubles(zc, &bs->presolvedWork, static_cast<uint64_t>(zc->pre_n));
  doubles(zc, {&bs->slackResetVec, &bs->conResidSqTrial}, rows);
  // The cast on the first term makes the sum 64-bit, so pre_m + pre_n cannot overflow 32-bit
  // integers.
  allocDoubles(zc, &bs->preLambda, static_cast<uint64_t>(zc->pre_m) + zc->pre_n);
  allocInts(zc, &bs->varHonorBounds, static_cast<uint64_t>(zc->pre_n));
  doubles(zc, {&bs->proxCenter, &bs->proxDiff}, zc->pre_n);
}

// The low-rank KKT correction of the pair store: a = nC^2 and b = nC nK.
void allocLbfgsKktArrays(ZV_context *zc, int64_t a, int64_t b) {
  LbfgsMemory &mem = quasiNewtonMemory(zc);
  if (mem.lmsize == 0) return;  // no pair store was sized
  // Recovers nC from its square; rounding absorbs an inexact root and the lower limit of 1
  // prevents a division by zero. For a = 400 and b = 1000, nC is 20 and nK is 50.
  const int64_t nC = std::max<int64_t>(std::llround(std::sqrt(static_cast<double>(a))), 1);
  allocLmKktArrays(zc, mem, static_cast<int32_t>(nC), static_cast<int32_t>(b / nC));
  lmWorkAlloc(zc);
}

// Each group is allocated only under the option or mode that needs it and is otherwise left
// untouched here. Code that uses such an array must therefore depend on the same condition.
void allocModeArrays(ZV_context *zc, BarrierState *bs, int64_t a, int64_t b) {
  const SolverOptions &o = zc->options;
  const int64_t primal = bs->numPrimal, rows = bs->numDual, n = zc->pre_n;
  const bool direct = zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT;
  if (direct) {
    doubleSet(zc, bs->directPrimal, primal);
    doubleSet(zc, bs->directRow, rows);
  }
  if (zc->resolvedHessopt == ZV_HESSOPT_LBFGS) allocLbfgsKktArrays(zc, a, b);
  if (zc->resolvedHessopt == ZV_HESSOPT_PRODUCT_FINDIFF) doubleSet(zc, bs->fdHessWork, n);
  // filterCapacity has to be set beforehand, as it fixes how many objective and infeasibility
  // pairs fit.
  if (o.bar_globalize == ZV_BAR_GLOBALIZE_FILTER) doubles(zc, {&bs->filterObj, &bs->filterInfeas}, bs->filterCapacity);
  if (bs->switchEnabled != 0) allocDoubles(zc, &bs->switchResid, static_cast<uint64_t>(bs->numSwitchResid));
  const bool copies = zc->quasiNewtonAllocated != 0;
  // These arrays need complementarity constraints to be present; the saved copy also needs
  // quasi-Newton storage, and the switch array needs switch mode.
  if (zc->pre_ncc > 0) {
    allocDoubles(zc, &bs->compWork, static_cast<uint64_t>(n));
    if (copies) allocDoubles(zc, &bs->compWorkSaved, static_cast<uint64_t>(n));
    if (bs->switchEnabled != 0) allocDoubles(zc, &bs->compSwitchWork, static_cast<uint64_t>(primal));
  }
  if (copies) allocDoubles(zc, &bs->qnStep, static_cast<uint64_t>(bs->numVars));
  if (o.bar_watchdog == ZV_BAR_WATCHDOG_YES) {
    doubles(zc, {&bs->wdX, &bs->wdGrad, &bs->wdHessProduct, &bs->wdStep}, primal);
    doubles(zc, {&bs->wdLambda, &bs->wdResid, &bs->wdDualStep}, rows);
  }
}

void allocBackEndArrays(ZV_context *zc, BarrierState *bs) {
  const int64_t primal = bs->numPrimal, rows = bs->numDual;
  switch (zc->resolvedLinsolver) {
    case ZV_LINSOLVER_INTERNAL:
    case ZV_LINSOLVER_HYBRID:
    case ZV_LINSOLVER_MA27:
    case ZV_LINSOLVER_MA57:
      // Room for four full KKT vectors: 300 primal entries and 200 rows give 2000 doubles.
      allocDoubles(zc, &bs->refineWork, static_cast<uint64_t>(kRefineVectors * (primal + rows)));
      break;
    case ZV_LINSOLVER_DENSEQR: {
      // Sizing by the larger dimension lets the same work arrays serve vectors of primal or of row
      // length.
      const int64_t larger = std::max(primal, rows);
      for (int32_t *&p : bs->qrInts) allocInts(zc, &p, static_cast<uint64_t>(larger));
      doubleSet(zc, bs->qrReals, larger);
      allocDoubles(zc, &bs->qrWork, static_cast<uint64_t>(kQrWorkPerEntry * larger + kQrWorkExtra));
      // Dense storage grows with the product of the dimensions. Both factors are 64-bit, so 50000
      // by 50000 gives 2.5e9 without overflow.
      allocDoubles(zc, &bs->qrJacobian, static_cast<uint64_t>(rows * primal));
      allocDoubles(zc, &bs->qrSquare, static_cast<uint64_t>(primal * primal));
      if (zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT) {
        // Order of the square arrays: the surplus of primal entries over rows plus a quarter of
        // the rows, at least 100 but never above primal. With 300 and 200 it is 100 + 50 = 150;
        // with 60 and 40 the sum 30 is raised to 100, then cut to 60.
        const int64_t h = std::min(std::max(std::max<int64_t>(primal - rows, 0) + rows / 4, kQrDirectMinOrder), primal);
        doubleSet(zc, bs->qrDirect, h * h);
        // Records the order the storage was sized for, so that later code can tell how large a
        // reduced Hessian fits.
        bs->reducedHessCap = static_cast<int32_t>(h);
      }
      break;
    }
    case ZV_LINSOLVER_MKLPARDISO:
      allocDoubles(zc, &bs->pardisoWork, static_cast<uint64_t>(primal + rows));
      break;
    // Any other linear solver gets no extra storage from this function.
    default:
      break;
  }
}

}  // namespace

// Run after the dimensions, the resolved algorithm, Hessian option and linear solver are settled,
// since they decide both which arrays exist and how long they are. The sizes a and b matter only
// for the limited-memory Hessian.
void allocBarrierArrays(ZV_context *zc, int64_t a, int64_t b) {
  BarrierState *bs = zc->barrierState;
  allocCoreArrays(zc, bs);
  allocModeArrays(zc, bs, a, b);
  allocBackEndArrays(zc, bs);
}
