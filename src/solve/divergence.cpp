/*
 * Tells whether the application point is running off to infinity, by comparing the largest
 * variable on an unbounded side with a fixed threshold and with the model's own finite bounds.
 */
#include "solve/divergence.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDivergedIterate = 1e15;
constexpr double kBeyondBounds = 1e3;

// The largest magnitude of a finite bound of the model's variables and
// constraints (0 when there is none).
double largestFiniteBound(const ZV_context *zc) {
  const double range = zc->options.bndrange;
  double big = 0.0;
  const auto take = [&](const double *b, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      if (std::fabs(b[k]) < range) big = std::max(big, std::fabs(b[k]));
    }
  };
  take(zc->app_xLoBnds, zc->app_n);
  take(zc->app_xUpBnds, zc->app_n);
  take(zc->app_cLoBnds, zc->app_m);
  take(zc->app_cUpBnds, zc->app_m);
  return big;
}

}  // namespace

bool iterateRunsAway(const ZV_context *zc) {
  const double range = zc->options.bndrange;
  double runaway = 0.0;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    const double x = zc->app_x[j];
    if ((x > 0.0 && zc->app_xUpBnds[j] >= range) || (x < 0.0 && zc->app_xLoBnds[j] <= -range)) {
      runaway = std::max(runaway, std::fabs(x));
    }
  }
  // Both thresholds must be met. With a largest finite bound of 10 the first decides (1e15 against
  // 1e4); with 1e13 the second does, at 1e16.
  return runaway >= kDivergedIterate && runaway >= kBeyondBounds * largestFiniteBound(zc);
}
