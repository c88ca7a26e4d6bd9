// Gaps between a solution and a bound in the goal's direction.
#include <cfloat>
#include <cmath>

#include "minlp/driver/objective_goal.h"
#include "minlp/driver/solution.h"

namespace zorvan {

namespace {

// Relative gaps divide by |objective| only when it exceeds this.
constexpr double kRelativeGapFloor = 1.0;

bool has_feasible(const Solution *solution) { return solution != nullptr && solution->feasible; }

}  // namespace

double absolute_gap(ZV_context *context, const Solution *solution, double bound) {
  if (!has_feasible(solution)) return DBL_MAX;
  return minimises(context) ? solution->objective - bound : bound - solution->objective;
}

double relative_gap(ZV_context *context, const Solution *solution, double bound) {
  if (bound == (minimises(context) ? DBL_MAX : -DBL_MAX)) return 0.0;
  if (!has_feasible(solution)) return DBL_MAX;
  if (solution->objective == bound) return 0.0;
  if (std::fabs(bound) >= DBL_MAX) return DBL_MAX;
  const double magnitude = std::fabs(solution->objective);
  return absolute_gap(context, solution, bound) / (magnitude > kRelativeGapFloor ? magnitude : kRelativeGapFloor);
}

}  // namespace zorvan
