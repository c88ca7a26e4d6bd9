// Building the fixed and the distance sub-problems of the feasibility pump
// on their clones. A binary variable of the distance problem whose bounds
// reach outside [0, 1] is an internal fault ("Bug here").
#include "minlp/heuristics/feasibility_pump_subproblems.h"

#include <algorithm>
#include <stdexcept>

#include "context/context.h"
#include "context/fatal_error.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {
namespace pump {

namespace {

constexpr int kOutOfMemory = -503;
constexpr std::int32_t kSubproblemMode = 1;
constexpr std::int32_t kModelChanged = 1;
constexpr int kMinimise = 0;

// Out of memory goes on as the fatal error; any other failure throws.
void throw_if_failed(int code, const std::string &message) {
  if (code == 0) return;
  // Thrown as ZvFatalError because ZorvanTask::run turns this code into out_of_memory of the time
  // stamp, whereas a runtime_error passes through it to the machine.
  if (code == kOutOfMemory) throw ZvFatalError{kOutOfMemory};
  throw std::runtime_error(message);
}

void check_call(int code, const char *call) {
  // The message names the call but not its code, for example "Failed in feasibility pump
  // (ZV_set_var_lobnd)".
  throw_if_failed(code, std::string("Failed in feasibility pump (") + call + ")");
}

// head must end inside an open quote, which builder_failure fills. The default variable of -1 is
// for calls that concern the whole objective.
void check_term(int code, const char *head, int variable = -1) {
  if (code != 0) throw_if_failed(code, builder_failure(head, variable, code));
}

// The clone's objective emptied and set to minimise.
void clear_objective(ZV_context *zc) {
  // Constant, linear, quadratic and callback parts all have to go, because the distance terms are
  // added to what remains; a leftover part would pull the solution away from the rounded point.
  check_term(ZV_del_obj_constant(zc),
             "Failed to set Feasibility objective deletion goal; function: 'ZV_del_obj_constant'; "
             "zorvan_return_code: '");
  check_term(ZV_del_obj_linear_struct_all(zc),
             "Failed to set Feasibility Pump objective deletion; function: 'ZV_del_obj_linear_struct_all'; "
             "zorvan_return_code: '");
  check_term(ZV_del_obj_quadratic_struct_all(zc),
             "Failed to set Feasibility Pump objective deletion; function: 'ZV_del_obj_quadratic_struct_all'; "
             "zorvan_return_code: '");
  check_term(ZV_del_obj_eval_callback_all(zc),
             "Failed to set Feasibility Pump objective deletion; function: 'ZV_del_obj_eval_callback_all'; "
             "zorvan_return_code: '");
  // The distance has to be minimised even when the model itself maximises.
  check_term(ZV_set_obj_goal(zc, kMinimise),
             "Failed to set Feasibility Pump objective goal; function: 'ZV_set_obj_goal'; zorvan_return_code: '");
}

// |x_j - target| through x_j - s1 + s2 = target with s1, s2 >= 0 in the objective.
void add_integer_distance(ZV_context *zc, int j, double target) {
  // Receives the indices of s1 and s2, which the calls below use.
  int added[2] = {-1, -1};
  check_term(ZV_add_vars(zc, 2, added),
             "Failed to add Feasibility Pump extra variables; function: 'ZV_add_vars'; variable: '", j);
  const double zeros[2] = {0.0, 0.0};
  // Without these bounds s1 and s2 could fall together without limit, keeping the row satisfied
  // while the objective goes to minus infinity.
  check_term(ZV_set_var_lobnds(zc, 2, added, zeros),
             "Failed to add Feasibility Pump extra variables lower bounds; function: 'ZV_set_var_lobnds'; variable: '",
             j);
  // Unit costs on both leave at most one of them nonzero at an optimum. For target 3, x_j = 5
  // gives s1 = 2 and s2 = 0, and x_j = 1 gives s1 = 0 and s2 = 2; the cost is 2 either way.
  const double ones[2] = {1.0, 1.0};
  check_term(ZV_add_obj_linear_struct(zc, 2, added, ones),
             "Failed to add Feasibility Pump extra variables objective coefficients; function: "
             "'ZV_add_obj_linear_struct'; variable: '",
             j);
  int row = -1;
  check_term(ZV_add_con(zc, &row), "Failed to add Feasibility Pump extra constraint; function: 'ZV_add_con'; variable: '",
             j);
  // Equal lower and upper bounds turn the row into an equation.
  check_term(ZV_set_con_lobnd(zc, row, target),
             "Failed to add Feasibility Pump extra constraint lower bound; function: 'ZV_set_con_lobnd'; variable: '",
             j);
  check_term(ZV_set_con_upbnd(zc, row, target),
             "Failed to add Feasibility Pump extra constraint upper bound; function: 'ZV_set_con_upbnd'; variable: '",
             j);
  const char *term_head =
      "Failed to add Feasibility Pump extra constraint term; function: 'ZV_add_con_linear_term'; variable: '";
  check_term(ZV_add_con_linear_term(zc, row, j, 1.0), term_head, j);
  check_term(ZV_add_con_linear_term(zc, row, added[0], -1.0), term_head, j);
  check_term(ZV_add_con_linear_term(zc, row, added[1], 1.0), term_head, j);
}

// x_j at 0: x_j; at 1: 1 - x_j.
void add_binary_distance(ZV_context *zc, int j, double target) {
  const char *term_head =
      "Failed to add Feasibility Pump binary variable objective coefficient; function: 'ZV_add_obj_linear_term'; "
      "variable: '";
  // An exact comparison, so the rounded value of a binary must be exactly 0 or 1; anything else is
  // handled as 1. No extra variable or row is needed: for target 1, x_j = 0.25 costs 1 - 0.25 =
  // 0.75.
  if (target == 0.0) {
    check_term(ZV_add_obj_linear_term(zc, j, 1.0), term_head, j);
  } else {
    check_term(ZV_add_obj_linear_term(zc, j, -1.0), term_head, j);
    // The constants of all binaries at 1 add up, so the objective value is the true distance and
    // reaches 0 at the rounded point.
    check_term(ZV_add_obj_constant(zc, 1.0),
               "Failed to add Feasibility Pump binary objective constant; function: 'ZV_add_obj_constant'; variable: '",
               j);
  }
  const double lower = zc->app_xLoBnds[j];
  const double upper = zc->app_xUpBnds[j];
  // The linear terms equal |x_j - target| just inside [0, 1]. With target 0 and x_j = -0.5 the
  // term would be negative and reward moving away, so wider bounds stop the build.
  if (lower < 0.0 || upper > 1.0)
    throw std::runtime_error("Bug here: variable: '" + std::to_string(j) + "'; lo=: '" + format_fixed(lower) +
                             " up=: '" + format_fixed(upper));
}

}  // namespace

// With a variable, head ends in "variable: '" and the return code's label is added here: variable
// 3 and code -1 give "variable: '3'; zorvan_return_code: '-1'.'". With a negative variable, head
// must already end in that label.
std::string builder_failure(const std::string &head, int variable, int code) {
  std::string message = head;
  if (variable >= 0) message += std::to_string(variable) + "'; zorvan_return_code: '";
  return message + std::to_string(code) + "'.'";
}

// Turns the clone into the continuous problem left when each integer variable is held at its
// rounded value. types must cover every entry of rounded, and start is the initial point for the
// clone's variables.
void make_fixed_problem(ZV_context *fixed, const std::int32_t *types, const std::vector<double> &rounded,
                        const double *start) {
  relax_integrality(fixed);
  fixed->subproblemMode = kSubproblemMode;
  for (std::int32_t j = 0; j < static_cast<std::int32_t>(rounded.size()); ++j) {
    // Integrality was relaxed above, so the caller's types decide which variables are integer, not
    // the clone's.
    if (!is_integer_type(types[j])) continue;
    // Equal bounds fix the variable; continuous variables keep the bounds of the clone.
    check_call(ZV_set_var_lobnd(fixed, j, rounded[static_cast<std::size_t>(j)]), "ZV_set_var_lobnd");
    check_call(ZV_set_var_upbnd(fixed, j, rounded[static_cast<std::size_t>(j)]), "ZV_set_var_upbnd");
  }
  check_call(ZV_set_var_primal_init_values_all(fixed, start), "ZV_set_var_primal_init_values_all");
}

// Turns the clone into a continuous problem that keeps its constraints and minimises the distance
// of the integer variables to rounded. It throws midway when a builder call fails, leaving the
// clone partly changed.
void make_distance_problem(ZV_context *distance, const std::int32_t *types, const std::vector<double> &rounded,
                           const double *start) {
  distance->subproblemMode = kSubproblemMode;
  distance->cloneKind = CLONE_NODE_SUBPROBLEM_B;
  distance->modelChangeLevel = kModelChanged;
  relax_integrality(distance);
  // The distance problem is continuous: presolve must not round deduced
  // bounds of the integer variables as it does in node relaxations.
  if (distance->app_xTypeSaved != nullptr)
    std::fill(distance->app_xTypeSaved, distance->app_xTypeSaved + distance->app_n, ZVL_VARTYPE_CONTINUOUS);
  // Has to come before the loop below, since clearing later would delete the distance terms as
  // well.
  clear_objective(distance);
  // Taken from rounded rather than from the clone, which grows by two variables for each general
  // integer; the loops then stay on the model's own variables.
  const std::int32_t n = static_cast<std::int32_t>(rounded.size());
  for (std::int32_t j = 0; j < n; ++j) {
    const double target = rounded[static_cast<std::size_t>(j)];
    // Continuous variables match neither test and add nothing to the objective, so they may move
    // freely within the constraints.
    if (types[j] == ZVL_VARTYPE_INTEGER) add_integer_distance(distance, j, target);
    if (types[j] == ZVL_VARTYPE_BINARY) add_binary_distance(distance, j, target);
  }
  // Set one by one, because start holds no values for the s1 and s2 added above and the clone may
  // now have more variables than start has entries.
  for (std::int32_t j = 0; j < n; ++j)
    check_call(ZV_set_var_primal_init_value(distance, j, start[j]), "ZV_set_var_primal_init_value");
}

}  // namespace pump
}  // namespace zorvan
