// Whether a node's relaxation point is integral: every integer variable of
// the main context whose value lies within the sub-context's bounds is within
// the sub-context's mip_integer_tol of an integer. A value outside the bounds
// (a failed solve keeps its start point; NaN) is no branching candidate, so it
// is not tested either; a point that left a bound by the solver's tolerance
// was moved onto it before (snap_integers_to_bounds).
#include <algorithm>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_helpers.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

bool NodeTask::is_integer_feasible(ZV_context *solved) const {
  ZV_context *main_context = get_machine().context_;
  const double tolerance = solved->options.mip_integer_tol;
  const std::int32_t n = std::min(main_context->app_n, solved->app_n);
  for (std::int32_t i = 0; i < n; ++i) {
    if (!is_integer_variable(main_context, i)) continue;
    const double x = solved->app_x[i];
    if (!(solved->app_xLoBnds[i] <= x && x <= solved->app_xUpBnds[i])) continue;
    if (distance_to_integer(x) > tolerance) return false;
  }
  return true;
}

}  // namespace zorvan
