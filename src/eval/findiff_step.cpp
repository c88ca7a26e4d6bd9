/*
 * Computes the signed step by which one variable is moved in a finite difference. fdStepSize picks
 * a relative size and scales it for large |x_i|; a forward step then goes through
 * boundedForwardStep, whose upper and lower stages turn or shorten it at bounds that must be
 * honoured. Central steps skip that stage.
 */
#include "eval/findiff_step.h"

#include <cfloat>
#include <cmath>

#include "eval/eval_callback.h"
#include "linalg/tolerance.h"

namespace {

enum VarBoundKind : int32_t { KIND_FREE = 0, KIND_LOWER = 1, KIND_UPPER = 2, KIND_BOTH = 3, KIND_FIXED = 4 };

// Upper stage: a positive step that passes U.
double keepBelowUpper(int32_t kind, double x, double h, double lo, double up) {
  if (h <= 0.0 || x + h <= up) return h;
  if (kind == KIND_UPPER) return -h;
  if (x - h >= lo) return -h;
  // Neither direction takes the full step, so it is capped at the width of the bounds and halved
  // until one side fits: x = 0.5 in [0, 1] with h = 2 tries 1, then returns 0.5.
  h = std::fmin(h, up - lo);
  while (h > 0.0) {
    if (x + h <= up) return h;
    if (x - h >= lo) return -h;
    h *= 0.5;
  }
  return h;
}

// Lower stage: a negative step that passes L.
double keepAboveLower(int32_t kind, double x, double h, double lo, double up) {
  if (h >= 0.0 || x + h >= lo) return h;
  if (kind == KIND_LOWER) return -h;
  if (x - h <= up) return -h;
  h = std::fmax(h, lo - up);
  while (h < 0.0) {
    if (x - h <= up) return -h;
    if (x + h >= lo) return h;
    h *= 0.5;
  }
  return h;
}

double boundedForwardStep(const ZV_context *zc, int32_t i, double x, double h) {
  if (zc->app_xHonorBnds == nullptr || zc->app_xHonorBnds[i] != ZV_HONORBNDS_ALWAYS) return h;
  if (zc->app_xBoundKind == nullptr || zc->app_xLoOrig == nullptr || zc->app_xUpOrig == nullptr) return h;
  int32_t kind = zc->app_xBoundKind[i];
  const double lo = zc->app_xLoOrig[i];
  const double up = zc->app_xUpOrig[i];
  if (kind == KIND_FIXED) {
    // Equal bounds leave no room for a step, so h is returned as it is.
    if (relativeEqual(lo, up, 2.0 * DBL_EPSILON) != 0) return h;
    kind = KIND_BOTH;
  }
  if (kind == KIND_UPPER || kind == KIND_BOTH) h = keepBelowUpper(kind, x, h, lo, up);
  if (kind == KIND_LOWER || kind == KIND_BOTH) h = keepAboveLower(kind, x, h, lo, up);
  return h;
}

}  // namespace

double fdStepSize(ZV_context *zc, const EvalCallback *cb, int32_t i, const double *x, int direction, int forward) {
  const double option = zc->options.findiff_relstepsize;
  double h;
  if (option != 0.0) {
    h = option;
  } else if (forward != 0) {
    // A noise of 1e-16 with a curvature factor of 1 gives 1e-8 here, and about 4.6e-6 in the
    // central branch.
    h = std::sqrt(zc->fdRelErrBound / zc->fdCurvFactor);
  } else {
    h = std::pow(zc->fdRelErrBound, 0.333333);
  }
  if (cb != nullptr && cb->xRelStepSizes != nullptr && cb->xRelStepSizes[i] != 0.0) h = cb->xRelStepSizes[i];
  const double xi = x[i];
  if (std::fabs(xi) > 1.0) h *= std::fabs(xi);
  if (forward == 0) return direction == 2 ? -h : h;
  return boundedForwardStep(zc, i, xi, h);
}
