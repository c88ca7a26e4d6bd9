// KKT solve: condense, solve on the back end, refine against the stored
// matrix while the scaled residual falls and stays above its tolerance,
// expand, and split into the primal part and the negated constraint part.
// A poor refinement asks for form 1 (forms 2 and 3) or, with dynamic
// scaling, for MA57 scaling at the next factorisation. The diagonal KKT is
// solved by division. Writes to shared state are atomic, so mode-1 solves
// may run from several threads.
#include <algorithm>
#include <cmath>
#include <optional>

#include <omp.h>

#include "interior/state/barrier_state.h"
#include "linalg/timers.h"
#include "linalg/work_array.h"
#include "linsys/kkt_condense.h"
#include "linsys/kkt_lbfgs_correction.h"
#include "linsys/kkt_null_space.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_forms.h"
#include "linsys/linsys_solve.h"
#include "linsys/linsys_solve_common.h"
#include "zorvan.h"

namespace {

constexpr int kTimerKktSolve = 19;
constexpr double kTinyDiagonalValue = 1e-20;
constexpr int kMa57Pivoting = 6, kMa57Scaling = 14;
constexpr int kPardisoPerturbed = 13, kPardisoScaling = 10;
constexpr int32_t kPardisoDoubtfulRefinement = 2;
constexpr double kHugeMultiplierOrSlack = 1e10;  // PARDISO refines factors of such iterates

template <typename T>
void atomicStore(T *p, T v) {
  __atomic_store_n(p, v, __ATOMIC_RELAXED);
}

// max(largest |multiplier|, largest slack), 0 without either.
double largestMultiplierOrSlack(const BarrierState *bs) {
  double big = 0.0;
  for (int32_t i = 0; i < bs->numDual; ++i) big = std::max(big, std::fabs(bs->lambda[i]));
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t pos = i < bs->numIneqRows ? bs->numVars + i : bs->numVars + bs->cones.coneDim + i;
    big = std::max(big, bs->x[pos]);
  }
  return big;
}

}  // namespace

int32_t kktRefinementLimit(const ZV_context *zc, const LinsysData *kkt, int32_t limit) {
  const BarrierState *bs = zc->barrierState;
  const bool pardiso = kkt->backEnd == ZV_LINSOLVER_MKLPARDISO;
  const bool inexact = pardiso && bs->pardisoInexact != 0;
  if (kkt->backEnd == ZV_LINSOLVER_MA27) return limit;
  if (bs->kktHoldsAug != 0) return inexact ? 0 : limit;
  limit = std::max(limit, zc->options.linsolver_maxitref);
  if (!pardiso) return limit;
  // Inexact factors are not refined unless they are doubtful or the iterate is huge.
  if (inexact) limit = 0;
  const bool doubtful = kkt->pardisoIparm[kPardisoPerturbed] > 0 || bs->convexInertiaWrong != 0 ||
                        bs->cgProjectionTrouble != 0 || bs->regularize_kkt > 0 || bs->regularize_aug > 0;
  if (doubtful) limit = std::max(limit, kPardisoDoubtfulRefinement);
  if (limit == 0 && largestMultiplierOrSlack(bs) > kHugeMultiplierOrSlack) limit = kPardisoDoubtfulRefinement;
  return limit;
}

namespace {

struct Refinement {
  int32_t solves = 0;
  double bestResidual = kNoResidual;
};

// Solves K x = condensedRhs into x, refining from work.
Refinement solveAndRefine(ZV_context *zc, const BackEndSolveWork &backEnd, double *x, const double *condensedRhs,
                          double *best, double *work, int32_t maxRefine) {
  BarrierState *bs = zc->barrierState;
  const LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  const int32_t dim = kkt->dim;
  const bool augContent = bs->kktHoldsAug != 0;
  const double scale = residualScale(condensedRhs, dim);
  Refinement out;
  int32_t limit = maxRefine;
  for (;;) {
    backEndSolve(zc, LINSYS_KKT, kktLinsysId(zc), backEnd, work, augContent);
    accumulate(work, x, dim, ++out.solves == 1);
    limit = kktRefinementLimit(zc, kkt, limit);
    if (limit < 1) break;
    systemResidual(kkt, condensedRhs, x, work);
    const double res = norm2(work, dim) / scale;
    if (res <= kRefineTolerance) break;
    if (!augContent) __atomic_fetch_add(&bs->regularize_kkt, 1, __ATOMIC_RELAXED);
    if (out.solves > 1 && res >= out.bestResidual) {
      std::copy(best, best + dim, x);
      break;
    }
    out.bestResidual = res;
    std::copy(x, x + dim, best);
    if (out.solves > limit) break;
  }
  return out;
}

void adaptAfterPoorRefinement(ZV_context *zc, const Refinement &r) {
  BarrierState *bs = zc->barrierState;
  LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  if (r.solves < 2 || !(r.bestResidual > kPoorResidual)) return;
  if (kkt->form == 2 || kkt->form == 3) {
    atomicStore(&kkt->formSwitchRequest, 1);
    return;
  }
  const bool dynamic = zc->options.linsolver_scaling == ZV_LINSOLVER_SCALING_DYNAMIC;
  bool scaled = true;
  switch (kkt->backEnd) {
    case ZV_LINSOLVER_MA57: scaled = kkt->icntl[kMa57Scaling] == 1; break;
    case ZV_LINSOLVER_MKLPARDISO: scaled = kkt->pardisoIparm[kPardisoScaling] != 0; break;
    case ZV_LINSOLVER_MA97: scaled = kkt->ma97Control.scaling > 0; break;
    case ZV_LINSOLVER_MA86: scaled = kkt->ma86Control.scaling > 0; break;
    default: break;  // no scaling to switch on
  }
  if (scaled || bs->kktHoldsAug != 0 || !(bs->regDeltaEq > 0.0) || !dynamic) return;
  if (kkt->backEnd == ZV_LINSOLVER_MA57) {
    atomicStore<int64_t>(&kkt->icntl[kMa57Pivoting], 1);
    atomicStore<int64_t>(&kkt->icntl[kMa57Scaling], 1);
  } else if (kkt->backEnd == ZV_LINSOLVER_MKLPARDISO) {
    atomicStore<int64_t>(&kkt->pardisoIparm[kPardisoScaling], 1);
  } else if (kkt->backEnd == ZV_LINSOLVER_MA97) {
    atomicStore(&kkt->ma97Control.scaling, 1);
  } else {
    atomicStore(&kkt->ma86Control.scaling, 1);
  }
  // MA97 and MA86 scale at the factorisation; the others analyse again.
  const bool hsl = kkt->backEnd == ZV_LINSOLVER_MA97 || kkt->backEnd == ZV_LINSOLVER_MA86;
  if (!hsl) atomicStore(&bs->kktNeedAnalysis, 1);
  atomicStore(&bs->kktScaled, 0);
}

void divideByDiagonal(const LinsysData *kkt, const double *b, double *x) {
  for (int32_t i = 0; i < kkt->dim; ++i) {
    x[i] = std::fabs(kkt->values[i]) > kTinyDiagonalValue ? b[i] / kkt->values[i] : b[i];
  }
}

// linsolver qr: the null-space solve on the dense factors of the
// derivative evaluation (Q, R) and of the direct step (the reduced factor).
void solveByNullSpace(ZV_context *zc, double *primalOut, double *dualOut, double *rhs, double *work1,
                      double *work2) {
  const BarrierState *bs = zc->barrierState;
  const int32_t n = bs->numPrimal, m = bs->numDual, r = bs->qrRank;
  const double *q = bs->qrSquare;
  barrierKKTnullSpace(zc, n, m, r, work1, work2, q, q + int64_t{r} * n, bs->qrJacobian, bs->qrDirect[0], rhs,
                      rhs + n, primalOut, dualOut);
  std::copy(primalOut, primalOut + n, rhs);
  for (int32_t c = 0; c < m; ++c) rhs[n + c] = -dualOut[c];
}

// The solution over all entries to the outputs: primal part, constraint
// part negated.
void splitSolution(const BarrierState *bs, const double *rhs, double *primalOut, double *dualOut) {
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  std::copy(rhs, rhs + np, primalOut);
  for (int32_t c = 0; c < nd; ++c) dualOut[c] = -rhs[np + c];
}

}  // namespace

void kktResidual(ZV_context *zc, int32_t n, const double *b, const double *x, double *r) {
  const LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  (void)n;  // the stored matrix has order n
  systemResidual(kkt, b, x, r);
}

void barrierKKTsolve(ZV_context *zc, double *primalOut, double *dualOut, double *rhs, double *condensedRhs,
                     double *best, double *work, int32_t maxRefine, int32_t mode,
                     const BackEndSolveWork *privateWork) {
  BarrierState *bs = zc->barrierState;
  const LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  const int32_t np = bs->numPrimal, nd = bs->numDual, dim = kkt->dim;
  std::optional<KernelTiming> timing;
  if (!omp_in_parallel()) timing.emplace(zc, kTimerKktSolve, &bs->kktSolveCount);
  const bool correct = mode == 0 && zc->resolvedHessopt == ZV_HESSOPT_LBFGS;
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    solveByNullSpace(zc, primalOut, dualOut, rhs, work, best);
    if (!correct) return;
    barrierLmKktCorrect(zc, rhs);
    splitSolution(bs, rhs, primalOut, dualOut);
    return;
  }
  if (correct && zc->pre_isUnconstrained != 0) {
    // No KKT matrix: A0 = theta I.
    const double theta = lbfgsScaling(zc);
    if (theta != 1.0) {
      for (int32_t i = 0; i < dim; ++i) rhs[i] /= theta;
    }
    barrierLmKktCorrect(zc, rhs);
    splitSolution(bs, rhs, primalOut, dualOut);
    return;
  }
  // Mode 1 reads neither the slack part of the copy nor elimRhs, so it
  // allocates nothing.
  const bool condense = condensesSlacks(zc);
  std::optional<WorkArray<double>> rhsCopy;
  if (mode == 0 && condense) {
    rhsCopy.emplace(zc, int64_t{np} + nd);
    std::copy(rhs, rhs + np + nd, rhsCopy->data());
  }
  if (condense) {
    condenseKktRhs(zc, rhs, condensedRhs, mode);
  } else {
    std::copy(rhs, rhs + dim, condensedRhs);
  }
  if (bs->kktIsDiagonal != 0) {
    divideByDiagonal(kkt, condensedRhs, rhs);
  } else {
    std::optional<ScopedBackEndWork> owned;
    if (privateWork == nullptr) owned.emplace(zc, LINSYS_KKT);
    std::copy(condensedRhs, condensedRhs + dim, work);
    const Refinement r = solveAndRefine(zc, privateWork != nullptr ? *privateWork : owned->work(), rhs, condensedRhs,
                                        best, work, maxRefine);
    adaptAfterPoorRefinement(zc, r);
  }
  // condensedRhs is free now and holds the slack steps of the expansion.
  if (condense) expandKktSolution(zc, condensedRhs, rhsCopy ? rhsCopy->data() : nullptr, rhs, mode);
  if (correct) barrierLmKktCorrect(zc, rhs);
  splitSolution(bs, rhs, primalOut, dualOut);
}
