// Bound tightening of a node from its sub-solve's presolve: the tight
// bounds (or the presolve bounds where the point lies outside the tight
// ones) replace the node's bounds where they are tighter, and the node keeps
// them for its children. An integer variable's new bound must be integral.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/nodes/node_helpers.h"
#include "minlp/nodes/node_road.h"

namespace zorvan {

namespace {

std::string integral_error(std::int32_t i, const char *side, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return "Variable '" + std::to_string(i) + "' has non integral " + side + " '" + text + "'.";
}

// The lower side; the upper side is its mirror under negation.
double deduced_lower(bool integer, double x, double tight, double presolve, double current) {
  double lower = tight;
  if (x < lower) lower = presolve;
  if (integer && x < lower) lower = current;
  return lower;
}

}  // namespace

void tighten_bounds_from_presolve(NodeTask &task, ZV_context *solved) {
  if (solved->app_xLoTight == nullptr || solved->app_xUpTight == nullptr || solved->app_xLoPresolve == nullptr ||
      solved->app_xUpPresolve == nullptr)
    return;
  ZV_context *main_context = task.get_machine().context_;
  std::vector<BoundChange> lower_changes, upper_changes;
  for (std::int32_t i = 0; i < solved->app_n; ++i) {
    const double x = solved->app_x[i];
    const bool integer = i < main_context->app_n && is_integer_variable(main_context, i);
    double &lo = solved->app_xLoBnds[i];
    double &up = solved->app_xUpBnds[i];
    const double lower = deduced_lower(integer, x, solved->app_xLoTight[i], solved->app_xLoPresolve[i], lo);
    const double upper = -deduced_lower(integer, -x, -solved->app_xUpTight[i], -solved->app_xUpPresolve[i], -up);
    if (integer && round_to_nearest(lower) != lower) throw std::logic_error(integral_error(i, "xLoTight", lower));
    if (integer && round_to_nearest(upper) != upper) throw std::logic_error(integral_error(i, "xUpTight", upper));
    if (lower > lo) {
      lo = lower;
      lower_changes.emplace_back(i, lower);
    }
    if (upper < up) {
      up = upper;
      upper_changes.emplace_back(i, upper);
    }
  }
  if (!lower_changes.empty() || !upper_changes.empty())
    task.get_node_shared()->add_bound_changes(lower_changes, upper_changes);
}

}  // namespace zorvan
