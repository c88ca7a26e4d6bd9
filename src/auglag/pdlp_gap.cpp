/*
 * Estimates the gap by backtracking: it tries a projected gradient step of length 1, then halves
 * it until the displacement fits the ball and the gap is positive.
 */
#include "auglag/pdlp_gap.h"

#include <cmath>

#include "auglag/pdlp_products.h"

namespace {

constexpr double kSmallestTrialStep = 1e-10;

}  // namespace

double pdlpWeightedNorm(double omega, double dx2, double dy2) { return std::sqrt(omega * dx2 + dy2 / omega); }

double pdlpNormalizedGap(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *xs, const double *ys,
                         const double *lo, const double *up, int gradientsGiven, double r, double *gx, double *gy,
                         double errorSum) {
  if (gradientsGiven == 0) {
    pdlpPrimalGradient(zc, st, lp, ys, gx);
    pdlpDualResidual(zc, st, lp, xs, gy);
  }
  const double omega = st->pweight;
  // The floor keeps the divisions below defined when r is 0, as it is for a zero displacement.
  const double rho = std::max(kPdlpGapRadiusFloor, r);
  // The last trial is t = 2^-33, about 1.16e-10, so at most 34 steps are tried.
  for (double t = 1.0; t >= kSmallestTrialStep; t *= 0.5) {
    double dxg = 0.0, dx2 = 0.0, dyg = 0.0, dy2 = 0.0;
    for (int32_t k = 0; k < st->pointLen; ++k) {
      const double dx = std::min(std::max(xs[k] - t * gx[k], lo[k]), up[k]) - xs[k];
      dxg += dx * gx[k];
      dx2 += dx * dx;
    }
    for (int32_t i = 0; i < lp.m; ++i) {
      const double dy = pdlpProjectRow(lp.conType[i], ys[i] + t * gy[i]) - ys[i];
      dyg += dy * gy[i];
      dy2 += dy * dy;
    }
    // For xs within its bounds the projected dx runs against gx, so dxg is at most 0 and
    // subtracting it adds to the gap.
    const double gap = dyg / omega - omega * dxg;
    if (gap > 0.0 && pdlpWeightedNorm(omega, dx2, dy2) <= rho) return gap / rho;
  }
  return errorSum / rho;
}
