// A consistency check of a node's relaxation point: a fractional integer
// variable must lie within the sub-context's bounds. A violation is a fault
// of the sub-solve and ends the search with a logic error that lists the
// variable's bounds in both contexts.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_helpers.h"
#include "minlp/nodes/sub_solve_checks.h"

namespace zorvan {

namespace {

// The value of an array the sub-context may not hold.
std::string entry(const double *array, std::int32_t i) { return array != nullptr ? format_double(array[i]) : "none"; }

[[noreturn]] void throw_outside_bounds(ZV_context *main_context, ZV_context *solved, int return_code, std::int32_t i,
                                       bool below) {
  const std::string bound =
      below ? " < zorvan_context->app_xLoBnds[variable_id] = " + format_double(solved->app_xLoBnds[i])
            : " > zorvan_context->app_xUpBnds[variable_id] = " + format_double(solved->app_xUpBnds[i]);
  throw std::logic_error(
      "check_feasible_solution_bounds; solve_return_code: " + std::to_string(return_code) +
      "; variable_id: " + std::to_string(i) +
      "; zorvan_context_orig->app_xLoBnds[variable_id]: " + format_double(main_context->app_xLoBnds[i]) +
      "; zorvan_context_orig->app_xUpBnds[variable_id]: " + format_double(main_context->app_xUpBnds[i]) +
      "; zorvan_context->app_xLoPresolve[variable_id]: " + entry(solved->app_xLoPresolve, i) +
      "; zorvan_context->app_xUpPresolve[variable_id]: " + entry(solved->app_xUpPresolve, i) +
      "; zorvan_context->app_xLoTight[variable_id]: " + entry(solved->app_xLoTight, i) +
      "; zorvan_context->app_xUpTight[variable_id]: " + entry(solved->app_xUpTight, i) +
      "; zorvan_context->app_x[variable_id] = " + format_double(solved->app_x[i]) + bound +
      "; zorvan_context->app_xFeasTols[variable_id]: " + entry(solved->app_xFeasTols, i) +
      "; zorvan_context->bUseCustomFeasTols: " + std::to_string(solved->feasTolsSet) +
      "; zorvan_context->bIsFeasible: " + std::to_string(solved->pointIsFeasible) + ".");
}

}  // namespace

void check_feasible_solution_bounds(NodeTask &task, ZV_context *solved, int return_code) {
  ZV_context *main_context = task.get_machine().context_;
  const double tolerance = main_context->options.mip_integer_tol;
  const std::int32_t n = std::min(main_context->app_n, solved->app_n);
  for (std::int32_t i = 0; i < n; ++i) {
    if (!is_integer_variable(main_context, i)) continue;
    const double x = solved->app_x[i];
    if (!(distance_to_integer(x) > tolerance)) continue;
    if (solved->app_xLoBnds[i] > x) throw_outside_bounds(main_context, solved, return_code, i, true);
    if (x > solved->app_xUpBnds[i]) throw_outside_bounds(main_context, solved, return_code, i, false);
  }
}

}  // namespace zorvan
