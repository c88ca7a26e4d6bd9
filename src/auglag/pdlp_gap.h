// Normalised duality gap of a primal-dual LP point: the gap of the longest
// halved gradient step that fits in a ball of radius max(1e-4, r) in the
// weighted norm, divided by that radius. Restarts compare these estimates.
#pragma once

#include <algorithm>

#include "auglag/pdlp_state.h"
#include "presolve/problem/classify.h"

constexpr double kPdlpGapRadiusFloor = 1e-4;

// A row multiplier after a step: at least 0 for an upper-only row, at most 0
// for a lower-only row, 0 for a free row, any value otherwise.
inline double pdlpProjectRow(int32_t kind, double y) {
  if (kind == BOUND_UPPER) return std::max(0.0, y);
  if (kind == BOUND_LOWER) return std::min(0.0, y);
  return kind == BOUND_FREE ? 0.0 : y;
}

// Weighted norm sqrt(omega |dx|^2 + |dy|^2 / omega) from the squared norms.
double pdlpWeightedNorm(double omega, double dx2, double dy2);

// With gradientsGiven 0, gx and gy are first filled at (xs, ys) (two
// products). When no step qualifies the estimate is errorSum / radius.
double pdlpNormalizedGap(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const double *xs, const double *ys,
                         const double *lo, const double *up, int gradientsGiven, double r, double *gx, double *gy,
                         double errorSum);
