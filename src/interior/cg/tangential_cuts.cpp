// Slack safeguard of the tangential step: cut kinds 0 none, 1 the cut first
// iterate (or the plainly scaled step), 2 the cut step, 3 a point of the
// segment from the first iterate to the step.
#include <algorithm>

#include "interior/derivatives/barrier_hessian.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/cg/cg_step_arrays.h"
#include "interior/cg/tangential_step.h"
#include "linalg/blas.h"
#include "linsys/projected_cg.h"

namespace {

constexpr int32_t kCutFirstIterate = 1;
constexpr int32_t kCutStep = 2;
constexpr int32_t kCutSegment = 3;

// min(1, min over slack components with v_i + w_i < -tau of -(v_i + tau) / w_i).
double cutFraction(const ZV_context *zc, const double *v, const double *w, double tau) {
  const BarrierState *bs = zc->barrierState;
  double a = 1.0;
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t p = slackPosition(zc, i);
    if (v[p] + w[p] < -tau && w[p] != 0.0) a = std::min(a, -(v[p] + tau) / w[p]);
  }
  return a;
}

// q(w) = g.w + w.W w / 2; false when the product failed.
bool modelValue(ZV_context *zc, const double *g, const double *w, double *q) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal;
  double *hw = bs->cgArrays->work[3];
  if (barrierHessVecProduct(zc, bs->x, bs->lambda, w, hw) != 0) return false;
  *q = blasDdot(zc, np, g, 1, w, 1) + 0.5 * blasDdot(zc, np, w, 1, hw, 1);
  return true;
}

void scale(double *w, int32_t n, double a) {
  for (int32_t j = 0; j < n; ++j) w[j] *= a;
}

}  // namespace

int cutTangentialStep(ZV_context *zc, const double *g, const double *v, double *u, double *x1, bool hybrid) {
  BarrierState *bs = zc->barrierState;
  CgStepArrays *c = bs->cgArrays;
  const int32_t np = bs->numPrimal;
  const double tau = bs->fracToBoundary;
  c->tangentialCutKind = 0;
  if (bs->cgStatus == CG_STATUS_ZERO) return 0;
  const double a = cutFraction(zc, v, u, tau);
  c->cutFraction[0] = a;
  if (a >= 1.0) return 0;
  if (!hybrid && !(bs->cgIterations > 1 && bs->cgStatus != CG_STATUS_ILL_COND)) {
    scale(u, np, a);
    c->tangentialCutKind = kCutFirstIterate;
    return 0;
  }
  const double b = cutFraction(zc, v, x1, tau);
  c->cutFraction[1] = b;
  double q1 = 0.0, q2 = 0.0;
  if (b < 1.0) {
    scale(x1, np, b);
    if (!modelValue(zc, g, x1, &q1)) return 1;
    scale(u, np, a);
    if (!modelValue(zc, g, u, &q2)) return 1;
    c->tangentialCutKind = q2 > q1 ? kCutFirstIterate : kCutStep;
    if (q2 > q1) std::copy(x1, x1 + np, u);
  } else {
    // The point of the segment x1 + t (u - x1) where the first slack reaches -tau.
    double *p = c->work[2];
    double t = 1.0;
    for (int32_t i = 0; i < bs->numSlacks; ++i) {
      const int32_t k = slackPosition(zc, i);
      const double d = u[k] - x1[k];
      if (v[k] + u[k] < -tau && d != 0.0) t = std::min(t, (-tau - v[k] - x1[k]) / d);
    }
    t = std::max(0.0, t);
    for (int32_t j = 0; j < np; ++j) p[j] = x1[j] + t * (u[j] - x1[j]);
    if (!modelValue(zc, g, p, &q1)) return 1;
    scale(u, np, a);
    if (!modelValue(zc, g, u, &q2)) return 1;
    c->tangentialCutKind = q1 < q2 ? kCutSegment : kCutStep;
    if (q1 < q2) std::copy(p, p + np, u);
  }
  c->cutModel[0] = q1;
  c->cutModel[1] = q2;
  return 0;
}
