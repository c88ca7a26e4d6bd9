// Restores the point saved before a watchdog step, with its step, so that
// the line search can search along it again.
#include "interior/linesearch/watchdog_restore.h"

#include <algorithm>

#include "interior/state/barrier_state.h"

namespace {

void copyBack(const double *saved, int64_t n, double *to) {
  if (saved != nullptr && to != nullptr && n > 0) std::copy(saved, saved + n, to);
}

}  // namespace

void restoreWatchdogPoint(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int64_t primal = bs->numPrimal, rows = bs->numDual;
  // Without a store the iterate stays as it is, and only the two settings at the end are made.
  if (bs->wdX != nullptr) {
    copyBack(bs->wdX, primal, bs->x);
    copyBack(bs->wdGrad, primal, bs->objGrad);
    copyBack(bs->wdHessProduct, primal, bs->hessProduct);
    copyBack(bs->wdStep, primal, bs->stepDir);
    copyBack(bs->wdLambda, rows, bs->lambda);
    copyBack(bs->wdResid, rows, bs->conResid);
    copyBack(bs->wdDualStep, rows, bs->dualStep);
    const WatchdogScalars &w = bs->wdScalars;
    // These two values must return together with x and conResid, since later merit reductions are
    // measured from them.
    bs->fBar = bs->measures.fBarWatch;
    bs->conResidNorm = bs->measures.conResidNormWatch;
    bs->stepFracP = w.stepFracP;
    // Undoes any change that trial evaluations made to the penalty since the save.
    bs->meritPenalty = w.meritPenalty;
    bs->trustRadius = w.trustRadius;
    bs->stepDirNorm = w.stepDirNorm;
    bs->hessShiftLast = w.hessShiftLast;
    bs->stepKind = w.stepKind;
  }
  // watchdogSave accepts only direct steps, so the restored stepDir and dualStep are a direct step
  // again, to be searched from full length.
  bs->directStepOk = 1;
  bs->stepScale = 1.0;
}
