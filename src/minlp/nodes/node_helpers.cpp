/*
 * Integer types are read from the main context while values and bounds come from the sub-context,
 * so snapping needs both and covers only the indices they share.
 */
#include "minlp/nodes/node_helpers.h"

#include <algorithm>
#include <cmath>

#include "context/context.h"
#include "minlp/driver/variable_type.h"
#include "solve/feasibility.h"

namespace zorvan {

// Without a type array every variable counts as continuous.
bool is_integer_variable(ZV_context *zc, std::int32_t index) {
  return zc->app_xType != nullptr && is_integer_type(zc->app_xType[index]);
}

double fractionality(ZV_context *zc, std::int32_t index) { return distance_to_integer(zc->app_x[index]); }

void snap_integers_to_bounds(ZV_context *main_context, ZV_context *zc) {
  if (zc->app_x == nullptr) return;
  const std::int32_t n = std::min(main_context->app_n, zc->app_n);
  for (std::int32_t i = 0; i < n; ++i) {
    if (!is_integer_variable(main_context, i)) continue;
    const double x = zc->app_x[i], lo = zc->app_xLoBnds[i], up = zc->app_xUpBnds[i];
    const double tolerance = varFeasTol(zc, i);
    // With lo = 0 and tolerance 1e-6, x = -5e-7 becomes 0 but x = -0.1 stays, as does a NaN, which
    // fails both comparisons.
    if (x < lo && lo - x <= tolerance) zc->app_x[i] = lo;
    if (x > up && x - up <= tolerance) zc->app_x[i] = up;
  }
}

bool point_has_nan(const ZV_context *zc, double objective) {
  if (std::isnan(objective)) return true;
  // Without a point, the objective alone decides.
  if (zc->app_x == nullptr) return false;
  return std::any_of(zc->app_x, zc->app_x + zc->app_n, [](double x) { return std::isnan(x); });
}

}  // namespace zorvan
