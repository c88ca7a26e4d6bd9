// A sign check of the reduced costs of a node's linear relaxation: a free
// integer variable at its lower bound may not have a reduced cost above the
// tolerance, one at its upper bound none below minus the tolerance. The
// first wrong sign fails the check; with the hard-check bit of
// mip_reduced_cost_fix it ends the search with a logic error instead.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/reduced_cost.h"
#include "minlp/nodes/node_helpers.h"
#include "minlp/nodes/sub_solve_checks.h"
#include "minlp/nodes/unscaled_presolved.h"

namespace zorvan {

namespace {

// tol = max(kMinimumTolerance, kRelativeTolerance |objective|).
constexpr double kMinimumTolerance = 1e-6;
constexpr double kRelativeTolerance = 1e-6;
// The hard-check bit of mip_reduced_cost_fix.
constexpr std::int32_t kHardCheck = 2;

// The presolved index of variable i, or -1 when presolve removed it or the
// context holds no presolved problem.
std::int32_t presolved_index(const ZV_context *solved, std::int32_t i) {
  if (solved->app_xPresolveMap == nullptr || solved->pre_x == nullptr || solved->pre_l == nullptr) return -1;
  if (solved->app_xPresolveRemoved != nullptr && solved->app_xPresolveRemoved[i] != 0) return -1;
  const std::int32_t j = solved->app_xPresolveMap[i];
  return j >= 0 && j < solved->pre_n ? j : -1;
}

}  // namespace

// The point, bounds and objective are read unscaled and minimised, the
// units of get_reduced_cost.
bool check_reduced_costs(NodeTask &, ZV_context *solved) {
  const UnscaledPresolved problem(solved);
  const double objective = problem.objective();
  const double tolerance = std::max(kMinimumTolerance, kRelativeTolerance * std::fabs(objective));
  const double integer_tolerance = solved->options.mip_integer_tol;
  for (std::int32_t i = 0; i < solved->app_n; ++i) {
    if (!is_integer_variable(solved, i) || is_variable_fixed(solved, i)) continue;
    const std::int32_t j = presolved_index(solved, i);
    if (j < 0) continue;
    const double lower = problem.lower(j);
    const double upper = problem.upper(j);
    if (lower == upper) continue;
    const double rc = get_reduced_cost(solved, j);
    const double x = problem.x(j);
    const bool wrong = (std::fabs(x - lower) <= integer_tolerance && rc > tolerance) ||
                       (std::fabs(x - upper) <= integer_tolerance && rc < -tolerance);
    if (!wrong) continue;
    if ((solved->options.mip_reduced_cost_fix & kHardCheck) == 0) return false;
    throw std::logic_error("reduced_costs - variable_id: " + std::to_string(i) + "; lb: " + format_fixed(lower) +
                           "; x: " + format_fixed(x) + "; ub: " + format_fixed(upper) + "; rc: " + format_fixed(rc) +
                           "; relobj: " + format_fixed(objective) + "; tol: " + format_fixed(tolerance) + ".");
  }
  return true;
}

}  // namespace zorvan
