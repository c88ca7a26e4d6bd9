// The calling algorithms' side of the finite-difference stop: the counters of
// stalled iterations that trigger the error-bound computation, the noise
// re-estimation after rejected steps and the reset when a run starts.
#include <algorithm>
#include <cfloat>

#include "eval/findiff_noise.h"
#include "zorvan.h"

namespace {

// Floors of the stall tolerances: the default xtol and ftol are below what a
// forward-difference gradient can resolve.
constexpr double kStallTolFloor = 1e-10;
constexpr int32_t kEstimateEvery = 10;

}  // namespace

bool fdErrorEstimationActive(const ZV_context *zc) {
  return zc->fdRecord == 1 && zc->options.gradopt != ZV_GRADOPT_EXACT;
}

double fdStallStepTol(const ZV_context *zc) { return std::max(kStallTolFloor, zc->options.xtol); }

double fdStallObjTol(const ZV_context *zc) { return std::max(kStallTolFloor, zc->options.ftol); }

void countFDStalls(ZV_context *zc, bool stepsSmall, bool objFlat) {
  const bool active = fdErrorEstimationActive(zc);
  zc->fdStallSteps = active && stepsSmall ? zc->fdStallSteps + 1 : 0;
  zc->fdStallObj = active && objFlat ? zc->fdStallObj + 1 : 0;
}

void reestimateNoiseAfterRejection(ZV_context *zc) {
  const int32_t estnoise = zc->options.findiff_estnoise;
  if (zc->nIters < zc->fdEstimateIter + kEstimateEvery || estnoise <= 0) return;
  if (!(zc->fdRelErrBound > DBL_EPSILON || estnoise == ZV_FINDIFF_ESTNOISE_WITHCURV)) return;
  int32_t used = 0;
  estimateRelErrorBound(zc, zc->app_x, &used);
}

void startFDErrorRun(ZV_context *zc) {
  zc->fdErrBoundsReady = 0;
  zc->fdStallSteps = 0;
  zc->fdStallObj = 0;
}
