// The local-branching row: sum of a_j |x_j - x̄_j| over the integer
// variables, written with x_j itself at a bound (a (x - lb) or a (ub - x),
// the constants moved into the row's bounds) and with move variables u, v
// (x = x̄ + u - v) inside the bounds.
#include "minlp/heuristics/local_branching_row.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {

namespace {

constexpr double kLeastDistance = 1.0;
constexpr double kMoveStart = 0.0;

void check(int code, const char *message) {
  if (code != 0) throw std::runtime_error(message);
}

bool is_finite_bound(double bound) { return std::fabs(bound) < DBL_MAX; }

// A move variable in [0, range] (no upper bound when range is not finite).
int add_move_variable(ZV_context *sub, double range) {
  int index = -1;
  check(ZV_add_var(sub, &index), "Failed to add Local Branching extra variable (ZV_add_var).");
  check(ZV_set_var_lobnd(sub, index, 0.0), "Failed to add Local Branching extra variable (ZV_set_var_lobnd).");
  if (is_finite_bound(range))
    check(ZV_set_var_upbnd(sub, index, range), "Failed to add Local Branching extra variable (ZV_set_var_upbnd).");
  return index;
}

void add_term(ZV_context *sub, int row, int variable, double coefficient) {
  check(ZV_add_con_linear_term(sub, row, variable, coefficient),
        "Failed to add Local Branching constraint term (ZV_add_con_linear_term).");
}

// x_j - u + v = value.
void add_move_row(ZV_context *sub, int j, int up, int down, double value) {
  int row = -1;
  check(ZV_add_con(sub, &row), "Failed to add Local Branching extra constraint (ZV_add_con).");
  const char *term = "Failed to add Local Branching extra constraint term (ZV_add_con_linear_term).";
  check(ZV_add_con_linear_term(sub, row, j, 1.0), term);
  check(ZV_add_con_linear_term(sub, row, up, -1.0), term);
  check(ZV_add_con_linear_term(sub, row, down, 1.0), term);
  const int code = ZV_set_con_lobnd(sub, row, value);
  if (code != 0) {
    throw std::runtime_error(
        "Failed to add Local Branching extra constraint lower bound (ZV_set_con_lobnd, zorvan_return_code: " +
        std::to_string(code) + ").");
  }
  check(ZV_set_con_upbnd(sub, row, value),
        "Failed to add Local Branching extra constraint upper bound (ZV_set_con_upbnd).");
}

}  // namespace

int add_local_branching_row(const ZV_context *main_context, ZV_context *sub, std::vector<double> &point,
                            Counter neighbourhood_size, bool include_integers) {
  const double tol = main_context->options.mip_integer_tol;
  int row = -1;
  check(ZV_add_con(sub, &row), "Failed to add Local Branching constraint (ZV_add_con).");
  double lower = kLeastDistance;
  auto upper = static_cast<double>(neighbourhood_size);
  for (std::int32_t j = 0; j < main_context->app_n; ++j) {
    const std::int32_t type = main_context->app_xType != nullptr ? main_context->app_xType[j] : ZVL_VARTYPE_CONTINUOUS;
    if (type != ZVL_VARTYPE_BINARY && !(type == ZVL_VARTYPE_INTEGER && include_integers)) continue;
    const double lb = sub->app_xLoBnds[j];
    const double ub = sub->app_xUpBnds[j];
    double weight = 1.0;
    if (type == ZVL_VARTYPE_INTEGER) {
      // A fixed integer cannot move; one without a finite range has no weight.
      const double range = ub - lb;
      if (!(range > 0.0) || !is_finite_bound(range)) continue;
      weight = 1.0 / range;
    }
    const double x = point[static_cast<std::size_t>(j)];
    if (x <= lb + tol) {
      add_term(sub, row, j, weight);
      lower += weight * lb;
      upper += weight * lb;
    } else if (x >= ub - tol) {
      add_term(sub, row, j, -weight);
      lower -= weight * ub;
      upper -= weight * ub;
    } else {
      point.push_back(kMoveStart);
      const int up = add_move_variable(sub, ub - x);
      point.push_back(kMoveStart);
      const int down = add_move_variable(sub, x - lb);
      add_term(sub, row, up, weight);
      add_term(sub, row, down, weight);
      add_move_row(sub, j, up, down, x);
    }
  }
  check(ZV_set_con_lobnd(sub, row, lower), "Failed to add Local Branching constraint lower bound (ZV_set_con_lobnd).");
  check(ZV_set_con_upbnd(sub, row, upper), "Failed to add Local Branching constraint upper bound (ZV_set_con_upbnd).");
  return row;
}

}  // namespace zorvan
