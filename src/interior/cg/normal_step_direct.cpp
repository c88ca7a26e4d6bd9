// Normal step of the direct algorithm's trust-region steps: as the cg
// variant, but every scaled slack component stays at -tau/2 or above (the
// Newton step, the dogleg segment and the Cauchy step are cut), the better
// model value of the cut candidate and the truncated Newton step wins, and
// the gradient direction may be masked (types 1 to 8 and 10).
#include <algorithm>
#include <cmath>

#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/cg/cg_step_arrays.h"
#include "interior/cg/normal_step.h"
#include "interior/cg/normal_step_common.h"
#include "interior/cg/normal_step_system.h"
#include "linalg/tolerance.h"
#include "zorvan.h"

namespace {

constexpr double kZeroGradient = 2.220446049250313e-16;
constexpr double kFullNewton = 1e-15;

// Largest w <= 1 with w d_i >= -bound for every slack component (0 <= w).
double slackCut(const ZV_context *zc, const double *d, double bound) {
  const BarrierState *bs = zc->barrierState;
  double w = 1.0;
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const double di = d[slackPosition(zc, i)];
    if (di < -bound) w = std::min(w, -bound / di);
  }
  return std::max(0.0, w);
}

// The point vC + V (vN - vC) of the dogleg segment kept above the slack
// bound, V <= W; false when no part of the segment keeps every slack there.
bool cutSegment(const ZV_context *zc, const double *vC, const double *d, double bound, double W, double *V) {
  const BarrierState *bs = zc->barrierState;
  double hi = W, lo = 0.0;
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t p = slackPosition(zc, i);
    if (vC[p] >= -bound) {
      if (d[p] < 0.0) hi = std::min(hi, -(vC[p] + bound) / d[p]);
    } else if (d[p] > 0.0) {
      lo = std::max(lo, -(vC[p] + bound) / d[p]);
    } else {
      return false;
    }
  }
  *V = hi;
  return lo <= hi;
}

bool newtonStepKept(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  return bs->lastRejected != 0 && (zc->resolvedAlgorithm == ZV_ALG_BAR_CG || bs->rejectCount >= 1);
}

}  // namespace

void barrierNormalStep(ZV_context *zc, double *maxAngle, double *v, double *normSq, double *newtonStep,
                       double *reduction, int32_t *type, int compRow) {
  using namespace normalstep;
  BarrierState *bs = zc->barrierState;
  CgStepArrays *a = bs->cgArrays;
  const int32_t np = bs->numPrimal;
  NormalStepSystem sys(zc, compRow != 0);
  double *residual = sys.compRow() ? &a->residualAfterNormalComp : &a->residualAfterNormal;
  if (sys.compRow()) a->rowExtendedNorm = std::sqrt(sys.residualSq());
  const double zeta = kRadiusShare * bs->trustRadius;
  const double bound = bs->fracToBoundary / 2.0;
  const double cSq = sys.residualSq();
  double *g = a->work[0], *vC = a->work[1], *d = a->work[2];
  double *rows = a->rowWork[0];

  // Gradient direction g and the Cauchy model's u = ||A^T c||^2, G = ||A g||^2.
  double extra = 0.0, u = 0.0, G = 0.0;
  if (normalStepMasked(zc)) {
    sys.gradient(d);
    u = dot(zc, np, d, d);
    sys.product(d, rows, &extra);
    applyConstraintMask(zc, rows);
    G = dot(zc, bs->numDual, rows, rows) + extra * extra;
    sys.minNormSolve(rows, extra, g);
  } else {
    sys.gradient(g);
    u = dot(zc, np, g, g);
    G = sys.product(g, rows, &extra);
  }
  const double gNorm = std::sqrt(dot(zc, np, g, g));
  if (gNorm < kZeroGradient) {
    zeroGradientStep(zc, sys, v, newtonStep, normSq, reduction, type, residual);
    return;
  }
  const bool onBoundary = gNorm * u > zeta * G;
  const double H = onBoundary ? zeta / gNorm : u / G;
  for (int32_t j = 0; j < np; ++j) vC[j] = -H * g[j];
  const double J = onBoundary ? zeta * zeta : gNorm * gNorm * (u / G) * (u / G);
  if (!newtonStepKept(zc)) sys.newtonStep(newtonStep);
  const double *vN = newtonStep;
  const double L = dot(zc, np, vN, vN);

  double aO = 0.0;
  bool haveCandidate = false;
  double candidateModel = 0.0;
  int32_t candidateType = NORMAL_CAUCHY;
  if (J <= L) {
    const double cross = dot(zc, np, vN, vC);
    trackAngle(maxAngle, cross, J, L);
    const double rootL = std::sqrt(L);
    aO = std::min(slackCut(zc, vN, bound), rootL > 0.0 ? zeta / rootL : 1.0);
    if (relativeEqual(aO, 1.0, kFullNewton)) {
      std::copy(vN, vN + np, v);
      *type = NORMAL_NEWTON;
      const double *fallback = nullptr;
      if (!onBoundary) {
        const double cut = slackCut(zc, vC, bound);
        for (int32_t j = 0; j < np; ++j) d[j] = cut * vC[j];
        fallback = d;
      }
      checkReduction(zc, sys, v, fallback, type, reduction, normSq, residual);
      return;
    }
    if (!onBoundary) {
      const double W = doglegWeight(zeta * zeta, J, L, cross);
      for (int32_t j = 0; j < np; ++j) d[j] = vN[j] - vC[j];
      double V = W;
      if (cutSegment(zc, vC, d, bound, W, &V)) {
        for (int32_t j = 0; j < np; ++j) v[j] = vC[j] + V * d[j];
        candidateType = W > V ? NORMAL_DOGLEG_CUT : NORMAL_DOGLEG;
        candidateModel = (cSq - u * (u / G)) * (1.0 - V) * (1.0 - V);
        haveCandidate = true;
      }
    }
  }
  const double w = slackCut(zc, vC, bound);
  if (!haveCandidate) {
    for (int32_t j = 0; j < np; ++j) v[j] = w * vC[j];
    candidateType = w < 1.0 ? NORMAL_CAUCHY_CUT : NORMAL_CAUCHY;
    candidateModel = cSq - 2.0 * u * H * w + G * (H * w) * (H * w);
  }
  const double newtonModel = cSq * (1.0 - aO) * (1.0 - aO);
  if (candidateModel > newtonModel) {
    for (int32_t j = 0; j < np; ++j) v[j] = aO * vN[j];
    *type = NORMAL_NEWTON_TRUNCATED;
  } else {
    *type = candidateType;
  }
  const double *fallback = nullptr;
  if (!onBoundary) {
    for (int32_t j = 0; j < np; ++j) d[j] = w * vC[j];
    fallback = d;
  }
  checkReduction(zc, sys, v, fallback, type, reduction, normSq, residual);
}
