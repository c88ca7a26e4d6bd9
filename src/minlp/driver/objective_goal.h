// The objective goal of a context as the branch and bound reads it: goal 0
// minimises, any other value maximises. The worst value is the infinity a
// minimisation (maximisation) can never beat.
#pragma once

#include <limits>

#include "context/context.h"

namespace zorvan {

inline bool minimises(const ZV_context *zc) { return zc->objGoal == 0; }

inline double worst_value(const ZV_context *zc) {
  const double infinity = std::numeric_limits<double>::infinity();
  return minimises(zc) ? infinity : -infinity;
}

// a strictly better than b for the goal (a NaN is never better).
inline bool is_better_value(const ZV_context *zc, double a, double b) { return minimises(zc) ? a < b : a > b; }

}  // namespace zorvan
