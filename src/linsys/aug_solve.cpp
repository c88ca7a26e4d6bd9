// AUG solve: through the KKT solve when the KKT storage holds the AUG
// matrix, else condense, solve on the AUG back end and refine up to
// maxRefine times keeping the best solution (a pass that does not lower the
// residual does not stop the refinement), and expand. A poor refinement in
// form 2 asks the next AUG factorisation for form 1.
#include <algorithm>
#include <optional>

#include "interior/state/barrier_state.h"
#include "linalg/timers.h"
#include "linsys/kkt_condense.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_solve.h"
#include "linsys/linsys_solve_common.h"
#include "zorvan.h"

namespace {

constexpr int kTimerAugSolve = 16;
constexpr int32_t kAugLinsysId = 0;

struct Refinement {
  int32_t solves = 0;
  double bestResidual = kNoResidual;
};

// vec holds the condensed right-hand side on entry and the solution on return.
Refinement refineAug(ZV_context *zc, double *vec, double *saved, double *best, double *work, int32_t maxRefine) {
  const LinsysData *aug = &zc->linsysData[LINSYS_AUG];
  const int32_t dim = aug->dim;
  const ScopedBackEndWork backEnd(zc, LINSYS_AUG);
  Refinement out;
  if (aug->backEnd == ZV_LINSOLVER_MKLPARDISO && zc->barrierState->pardisoInexact != 0) maxRefine = 0;
  double scale = 1.0;
  if (maxRefine > 0) {
    std::copy(vec, vec + dim, saved);
    scale = residualScale(saved, dim);
  }
  std::copy(vec, vec + dim, work);
  for (;;) {
    backEndSolve(zc, LINSYS_AUG, kAugLinsysId, backEnd.work(), work, true);
    accumulate(work, vec, dim, ++out.solves == 1);
    if (maxRefine < 1) break;
    systemResidual(aug, saved, vec, work);
    const double res = norm2(work, dim) / scale;
    if (res <= kRefineTolerance) break;
    if (out.solves == 1 || res < out.bestResidual) {
      std::copy(vec, vec + dim, best);
      out.bestResidual = res;
    }
    if (out.solves > maxRefine) {
      std::copy(best, best + dim, vec);
      break;
    }
  }
  return out;
}

}  // namespace

void solveaug(ZV_context *zc, double *primalOut, double *dualOut, const double *primalRhs, const double *consRhs,
              double *vec, double *saved, double *best, double *work, int32_t maxRefine) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  if (bs->linsysShared != 0 && bs->kktHoldsAug != 0) {
    std::copy(primalRhs, primalRhs + np, vec);
    std::copy(consRhs, consRhs + nd, vec + np);
    barrierKKTsolve(zc, primalOut, dualOut, vec, saved, best, work, maxRefine, 0);
    for (int32_t c = 0; c < nd; ++c) dualOut[c] = -dualOut[c];
    return;
  }
  KernelTiming timing(zc, kTimerAugSolve, &bs->augSolveCount);
  LinsysData *aug = &zc->linsysData[LINSYS_AUG];
  if (condensesSlacks(zc)) {
    condenseAugRhs(zc, primalRhs, consRhs, vec);
  } else {
    std::copy(primalRhs, primalRhs + np, vec);
    std::copy(consRhs, consRhs + nd, vec + np);
  }
  const Refinement r = refineAug(zc, vec, saved, best, work, maxRefine);
  if (condensesSlacks(zc)) {
    expandAugSolution(zc, vec, primalRhs, primalOut, dualOut);
  } else {
    std::copy(vec, vec + np, primalOut);
    std::copy(vec + np, vec + np + nd, dualOut);
  }
  if (r.solves > 1 && r.bestResidual > kPoorResidual && aug->form == 2) aug->formSwitchRequest = 1;
}
