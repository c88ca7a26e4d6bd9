// Dogleg weight, angle statistic and vector helpers of the normal step.
#include "interior/cg/normal_step_common.h"

#include <algorithm>
#include <cmath>

#include "interior/cg/normal_step.h"
#include "linalg/blas.h"

namespace normalstep {

// Supplies the pieces shared by the normal step variants: the point where a dogleg meets the
// radius, the angle statistic, and the final check on a candidate step. The check measures the
// residual through NormalStepSystem and replaces a step that gains nothing, so type, norm and
// reduction agree with the vector handed back. An empty dot product is 0 without a BLAS call.
double dot(ZV_context *zc, int32_t n, const double *a, const double *b) {
  return n > 0 ? blasDdot(zc, n, a, 1, b, 1) : 0.0;
}

double doglegWeight(double zetaSq, double J, double L, double cross) {
  if (L <= zetaSq) return 1.0;
  // U is the squared length of vN - vC, and S is vC times that difference. The result is the
  // larger root of U w^2 + 2 S w + J = zetaSq. With J = 1, L = 9, cross = 3 and zetaSq = 4, U is
  // 4, S is 2 and w is 0.5.
  const double U = J + L - 2.0 * cross;
  const double S = cross - J;
  if (U <= 0.0 || zetaSq - J <= 0.0) return 0.0;
  return (std::sqrt((zetaSq - J) * U + S * S) - S) / U;
}

void trackAngle(double *maxAngle, double cross, double J, double L) {
  // Rounding can push the ratio past 1, where acos is undefined, hence the cap. A zero-length step
  // counts as angle 0.
  const double cosine = L <= 0.0 || J <= 0.0 ? 1.0 : std::min(1.0, std::fabs(cross) / std::sqrt(J * L));
  *maxAngle = std::max(*maxAngle, kDegreesPerRadian * std::acos(cosine));
}

void combine(int32_t n, double w, const double *a, const double *b, double *v) {
  for (int32_t j = 0; j < n; ++j) v[j] = (1.0 - w) * a[j] + w * b[j];
}

void zeroGradientStep(ZV_context *zc, const NormalStepSystem &sys, double *v, double *newtonStep, double *normSq,
                      double *reduction, int32_t *type, double *residual) {
  const int32_t np = zc->barrierState->numPrimal;
  std::fill(v, v + np, 0.0);
  std::fill(newtonStep, newtonStep + np, 0.0);
  *type = NORMAL_ZERO;
  *reduction = 0.0;
  *normSq = 0.0;
  *residual = std::sqrt(sys.residualSq());
}

void checkReduction(ZV_context *zc, const NormalStepSystem &sys, double *v, const double *fallback, int32_t *type,
                    double *reduction, double *normSq, double *residual) {
  const int32_t np = zc->barrierState->numPrimal;
  const double cNorm = std::sqrt(sys.residualSq());
  double after = sys.residualNorm(v);
  // The fallback is tried before giving up. If the residual norm goes from 5 to 5.2 but the
  // fallback reaches 4.6, the reduction is 0.4; if neither helps, v is zeroed and the reduction is
  // 0.
  if (cNorm - after <= 0.0 && fallback != nullptr) {
    std::copy(fallback, fallback + np, v);
    after = sys.residualNorm(v);
    *type = NORMAL_CAUCHY_FALLBACK;
  }
  if (cNorm - after <= 0.0) {
    std::fill(v, v + np, 0.0);
    after = cNorm;
    *type = NORMAL_NO_REDUCTION;
  }
  *reduction = cNorm - after;
  *residual = after;
  *normSq = dot(zc, np, v, v);
}

}  // namespace normalstep

const char *normalStepCode(int32_t type) {
  switch (type) {
    case NORMAL_ZERO: return "ZERO";
    case NORMAL_NO_REDUCTION: return "Z-  ";
    case NORMAL_CAUCHY: return "C   ";
    case NORMAL_CAUCHY_CUT: return "Ccut";
    case NORMAL_CAUCHY_FALLBACK: return "C-  ";
    case NORMAL_DOGLEG: return "I   ";
    case NORMAL_DOGLEG_CUT: return "Icut";
    case NORMAL_NEWTON: return "N   ";
    case NORMAL_NEWTON_TRUNCATED: return "Ntr ";
    default: return "    ";
  }
}
