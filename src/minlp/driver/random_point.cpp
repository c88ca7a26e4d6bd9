// Random start points drawn within the tightened bounds, windowed around a
// centre where the bounds are wide or infinite.
#include "minlp/driver/random_point.h"

#include <algorithm>
#include <cmath>

#include "context/context.h"
#include "linalg/tolerance.h"

namespace zorvan {

namespace {

// Bounds closer than this (relatively) fix the variable.
constexpr double kFixedBoundTolerance = 0x1p-51;
// One 64-bit draw as a fraction of 2^64.
constexpr double kDrawScale = 0x1p-64;
constexpr Counter kSolvesPerVariable = 10;
constexpr Counter kMostAutomaticSolves = 100;

}  // namespace

Counter get_ms_maxsolves(ZV_context *zc) {
  if (zc->options.ms_maxsolves > 0) return zc->options.ms_maxsolves;
  return std::min(kSolvesPerVariable * zc->app_n, kMostAutomaticSolves);
}

std::unique_ptr<double[]> generate_random_point(ZV_context *zc, const double *centre, std::mt19937_64 &generator) {
  const SolverOptions &options = zc->options;
  const double range = options.bndrange;
  const double start_range = options.ms_startptrange;
  const double bound_range = options.ms_maxbndrange;
  auto point = std::make_unique<double[]>(static_cast<std::size_t>(zc->app_n));
  for (std::int32_t i = 0; i < zc->app_n; ++i) {
    const double lower = zc->app_xLoTight[i];
    const double upper = zc->app_xUpTight[i];
    if (relativeEqual(lower, upper, kFixedBoundTolerance) != 0) {
      point[i] = upper;
      continue;
    }
    double a = std::max(-range, lower);
    double b = std::min(upper, range);
    double width = -1.0;  // of the window around the centre; none when negative
    if (start_range >= range) {
      if (lower <= -range || upper >= range) width = bound_range;
    } else if (upper - lower > start_range) {
      width = std::min(bound_range, start_range);
    }
    if (width >= 0.0) {
      a = std::max(a, centre[i] - width / 2.0);
      b = std::min(b, centre[i] + width / 2.0);
    }
    point[i] = a + static_cast<double>(generator()) * kDrawScale * (b - a);
  }
  return point;
}

}  // namespace zorvan
