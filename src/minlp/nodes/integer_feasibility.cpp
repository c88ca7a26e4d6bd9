// Whether a node's relaxation point is integral: every integer variable of
// the main context lies within the sub-context's mip_integer_tol of an
// integer. A value outside the node's bounds is tested as well, so such a
// point never becomes a leaf whose solution the integrality rule of the
// solutions would reject.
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
    if (!(distance_to_integer(solved->app_x[i]) <= tolerance)) return false;  // a NaN fails too
  }
  return true;
}

}  // namespace zorvan
