#include "presolve/postsolve/active_sides.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative distance within which a value lies at a side: looser than the
// solves' stopping tolerance, far tighter than the least bound change that
// presolve records.
constexpr double kActiveSideTol = 1e-5;
// A solve that stops early leaves complementarity products up to its final
// optimality error; a side whose product stays within a few of those is
// still the multiplier's.
constexpr double kOptErrorShare = 10.0;

}  // namespace

bool valueAtSide(const ZV_context *zc, double value, double bound, double multiplier) {
  const double weight = std::min(1.0, std::fabs(multiplier));
  const double tol = std::max(kActiveSideTol * std::max(1.0, std::fabs(bound)), kOptErrorShare * zc->absOptError);
  return weight * std::fabs(value - bound) <= tol;
}

bool multiplierFitsSides(const ZV_context *zc, double value, double lo, double up, double multiplier) {
  const double range = zc->options.bndrange;
  const double w = zc->objGoal == 0 ? multiplier : -multiplier;
  if (w < 0.0) return lo > -range && valueAtSide(zc, value, lo, multiplier);
  if (w > 0.0) return up < range && valueAtSide(zc, value, up, multiplier);
  return true;
}
