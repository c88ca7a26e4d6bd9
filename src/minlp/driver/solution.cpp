// Construction of a candidate solution, its feasibility judgement and the
// order of the solution pool.
#include "minlp/driver/solution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "context/context.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/total_order.h"
#include "minlp/driver/variable_type.h"
#include "solve/feasibility.h"

namespace zorvan {

namespace {

// Throws the construction error of a failed getter.
void check_getter(int code, const char *getter, const std::string &origin) {
  if (code != 0) throw std::runtime_error(std::string("Failed to construct solution (") + getter + ") (" + origin + ")");
}

std::vector<double> copy_or_empty(const double *values, std::int32_t count) {
  if (values == nullptr) return {};
  return std::vector<double>(values, values + count);
}

// Every integer variable within mip_integer_tol of its nearest integer; a
// value that is not a number is not.
bool is_integral(const ZV_context *zc, const std::vector<double> &x) {
  const double tolerance = zc->options.mip_integer_tol;
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (zc->app_xType == nullptr || !is_integer_type(zc->app_xType[j])) continue;
    const double value = x[static_cast<std::size_t>(j)];
    if (!(distance_to_integer(value) <= tolerance)) return false;
  }
  return true;
}

// Whether a's point comes before b's, element by element, a prefix first.
int compare_points(const std::vector<double> &a, const std::vector<double> &b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < common; ++k) {
    if (const int order = total_compare(a[k], b[k])) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

Solution::Solution(ZV_context *context, ZV_context *solved, std::string origin, int return_code)
    : context(context),
      x(static_cast<std::size_t>(solved->app_n)),
      variable_multipliers(static_cast<std::size_t>(solved->app_n)),
      constraint_multipliers(static_cast<std::size_t>(solved->app_m)),
      constraint_values(static_cast<std::size_t>(solved->app_m)),
      origin(std::move(origin)),
      return_code(return_code) {
  check_getter(ZV_get_obj_value(solved, &objective), "ZV_get_obj_value", this->origin);
  check_getter(ZV_get_var_primal_values_all(solved, x.data()), "ZV_get_var_primal_values_all", this->origin);
  check_getter(ZV_get_var_dual_values_all(solved, variable_multipliers.data()), "ZV_get_var_dual_values_all",
               this->origin);
  if (solved->app_m > 0) {
    check_getter(ZV_get_con_dual_values_all(solved, constraint_multipliers.data()), "ZV_get_con_dual_values_all",
                 this->origin);
    check_getter(ZV_get_con_values_all(solved, constraint_values.data()), "ZV_get_con_values_all", this->origin);
  }
  check_getter(ZV_get_abs_feas_error(solved, &absolute_feasibility_error), "ZV_get_abs_feas_error", this->origin);
  check_getter(ZV_get_abs_opt_error(solved, &absolute_optimality_error), "ZV_get_abs_opt_error", this->origin);
  optimality_scale = solved->optErrorScale;
  update_feasible();
}

Solution::Solution(ZV_context *context, const double *x, const double *variable_multipliers,
                   const double *constraint_multipliers, const double *constraint_values, double objective,
                   double absolute_feasibility_error, double absolute_optimality_error, double optimality_scale,
                   std::string origin, int return_code)
    : context(context),
      x(x, x + context->app_n),
      variable_multipliers(copy_or_empty(variable_multipliers, context->app_n)),
      constraint_multipliers(copy_or_empty(constraint_multipliers, context->app_m)),
      constraint_values(constraint_values, constraint_values + context->app_m),
      objective(objective),
      absolute_feasibility_error(absolute_feasibility_error),
      absolute_optimality_error(absolute_optimality_error),
      optimality_scale(optimality_scale),
      origin(std::move(origin)),
      return_code(return_code) {
  update_feasible();
}

// An objective that is not a number is infeasible, as is a point with fewer
// values than the judging context has variables or constraints.
void Solution::update_feasible() {
  feasible = false;
  if (std::isnan(objective)) return;
  if (x.size() < static_cast<std::size_t>(context->app_n) ||
      constraint_values.size() < static_cast<std::size_t>(context->app_m)) {
    return;
  }
  if (!is_integral(context, x)) return;
  feasible = checkFeasibility(context, x.data(), constraint_values.data(), absolute_feasibility_error,
                              solveFeasTol(context)) != 0;
}

// Feasible solutions by objective for the goal, infeasible ones by their
// feasibility error (a NaN error last); what ties is ordered by the point and
// then by the origin, so that the pool keeps the same members whichever task
// published first.
bool Solution::is_better_than(const bnblib::AbstractSolution &other_solution) const {
  const Solution &other = static_cast<const Solution &>(other_solution);
  if (feasible != other.feasible) return feasible;
  if (feasible) {
    if (objective != other.objective) return is_better_value(context, objective, other.objective);
  } else if (const int order = total_compare(absolute_feasibility_error, other.absolute_feasibility_error)) {
    return order < 0;
  }
  if (const int order = compare_points(x, other.x)) return order < 0;
  return origin < other.origin;
}

const Solution *best_of(const bnblib::SolutionPool &pool) {
  const auto &solutions = pool.get_solutions();
  return solutions.empty() ? nullptr : static_cast<const Solution *>(solutions.begin()->get());
}

std::shared_ptr<Solution> shared_best_of(const bnblib::SolutionPool &pool) {
  const auto &solutions = pool.get_solutions();
  return solutions.empty() ? nullptr : std::static_pointer_cast<Solution>(*solutions.begin());
}

}  // namespace zorvan
