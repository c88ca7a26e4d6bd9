// Saves the watchdog point: the iterate, its gradient, Hessian product,
// multipliers and residual with the scalars of the step, and the step itself
// as the direction to search again. Allowed only for direct steps of models
// with nonlinear constraints after a run of more than 4 CG or cut steps, at
// most 10 times per run; result 1 when saved.
#include "interior/linesearch/watchdog.h"

#include <algorithm>

#include "interior/state/barrier_state.h"

namespace {

constexpr int32_t kTriggerRun = 4;    // the run of CG or cut steps must be longer
constexpr int32_t kMaxWatchdogs = 10;

void copyInto(const double *from, int32_t n, double *to) { std::copy(from, from + n, to); }

}  // namespace

int32_t watchdogSave(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  if (zc->pre_isLinearlyConstrained != 0 || bs->directStepOk == 0 || bs->watchdogTrigger <= kTriggerRun ||
      bs->watchdogCount >= kMaxWatchdogs || zc->nIters < 1 || bs->wdX == nullptr) {
    return 0;
  }
  ++bs->watchdogCount;
  bs->watchdogTrigger = 0;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  copyInto(bs->x, np, bs->wdX);
  copyInto(bs->objGrad, np, bs->wdGrad);
  copyInto(bs->hessProduct, np, bs->wdHessProduct);
  copyInto(bs->stepDir, np, bs->wdStep);
  copyInto(bs->lambda, nd, bs->wdLambda);
  copyInto(bs->conResid, nd, bs->wdResid);
  BarrierMeasures &m = bs->measures;
  m.fBarWatch = bs->fBar;
  m.conResidNormWatch = bs->conResidNorm;
  bs->wdScalars = {bs->stepFracP, bs->meritPenalty, bs->trustRadius, bs->stepDirNorm, bs->hessShiftLast, bs->stepKind};
  copyInto(bs->dualStep, nd, bs->wdDualStep);
  copyInto(bs->stepDir, np, bs->secondStep);
  copyInto(bs->dualStep, nd, bs->dualStepSecond);
  return 1;
}
