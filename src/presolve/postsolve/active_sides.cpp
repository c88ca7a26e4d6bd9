#include "presolve/postsolve/active_sides.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative distance within which a value lies at a side: looser than the
// solves' stopping tolerance, far tighter than the least bound change that
// presolve records.
constexpr double kActiveSideTol = 1e-5;

}  // namespace

bool valueAtSide(double value, double bound, double multiplier) {
  const double weight = std::min(1.0, std::fabs(multiplier));
  return weight * std::fabs(value - bound) <= kActiveSideTol * std::max(1.0, std::fabs(bound));
}

bool multiplierFitsSides(const ZV_context *zc, double value, double lo, double up, double multiplier) {
  const double range = zc->options.bndrange;
  const double w = zc->objGoal == 0 ? multiplier : -multiplier;
  if (w < 0.0) return lo > -range && valueAtSide(value, lo, multiplier);
  if (w > 0.0) return up < range && valueAtSide(value, up, multiplier);
  return true;
}
