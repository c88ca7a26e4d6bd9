// Normal step of the cg algorithm: the Cauchy point on the boundary, else
// the Newton step when it fits in 0.8 radius, else the dogleg point on the
// boundary; a step without reduction falls back to the Cauchy step and then
// to 0 (types 1, 2, 3, 5, 6, 8).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "interior/state/barrier_state.h"
#include "interior/cg/cg_step_arrays.h"
#include "interior/cg/normal_step.h"
#include "interior/cg/normal_step_common.h"
#include "interior/cg/normal_step_system.h"

namespace {

// One unit in the last place above 2^-512.
constexpr double kZeroGradientSq = 7.458340731200208e-155;
constexpr double kNewtonFits = 1e-8;

}  // namespace

void barrierNormalStepCg(ZV_context *zc, double *maxAngle, double *v, double *normSq, double *newtonStep,
                         double *reduction, int32_t *type) {
  using namespace normalstep;
  BarrierState *bs = zc->barrierState;
  CgStepArrays *a = bs->cgArrays;
  const int32_t np = bs->numPrimal;
  NormalStepSystem sys(zc, false);
  const double zeta = kRadiusShare * bs->trustRadius;
  double *g = a->work[0], *vC = a->work[1];
  sys.gradient(g);
  const double u = dot(zc, np, g, g);
  if (u < kZeroGradientSq) {
    zeroGradientStep(zc, sys, v, newtonStep, normSq, reduction, type, &a->residualAfterNormal);
    return;
  }
  const double F = std::sqrt(u);
  double extra = 0.0;
  const double G = sys.product(g, a->rowWork[0], &extra);
  if ((G < 1.0 && G * DBL_MAX < u) || zeta * G <= u * F) {
    const double scale = F > 0.0 ? -zeta / F : 0.0;
    for (int32_t j = 0; j < np; ++j) vC[j] = scale * g[j];
    std::copy(vC, vC + np, v);
    std::fill(newtonStep, newtonStep + np, 0.0);
    *type = NORMAL_CAUCHY;
  } else {
    const double H = G > 0.0 ? u / G : 0.0;
    for (int32_t j = 0; j < np; ++j) vC[j] = -H * g[j];
    const double J = u * H * H;
    if (bs->lastRejected == 0) sys.newtonStep(newtonStep);
    const double *vN = newtonStep;
    const double L = dot(zc, np, vN, vN);
    if (J >= L) {
      std::copy(vC, vC + np, v);
      *type = NORMAL_CAUCHY;
    } else {
      const double cross = dot(zc, np, vN, vC);
      trackAngle(maxAngle, cross, J, L);
      const double rootL = std::sqrt(L);
      const double P = rootL > 0.0 ? std::min(1.0, zeta / rootL) : 1.0;
      if (std::fabs(P - 1.0) <= kNewtonFits) {
        std::copy(vN, vN + np, v);
        *type = NORMAL_NEWTON;
      } else {
        combine(np, doglegWeight(zeta * zeta, J, L, cross), vC, vN, v);
        *type = NORMAL_DOGLEG;
      }
    }
  }
  checkReduction(zc, sys, v, vC, type, reduction, normSq, &a->residualAfterNormal);
}
