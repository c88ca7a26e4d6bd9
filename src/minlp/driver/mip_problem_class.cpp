// Problem-class flags, non-convexity warnings and the start-point shift of
// the mixed-integer entry.
#include "minlp/driver/mip_problem_class.h"

#include <cmath>

#include "context/context.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Sorts a mixed-integer model into linear, quadratic and convex from its type codes and convexity
// marks, warns about non-convex models and repairs start points. The flags are computed first, and
// switch_to_branch_and_bound then uses them to rewrite the method options in the context.
// warn_nonconvex reads presolve findings instead of the flags, so presolve must have run before
// it. The two start-point functions share one clipping step and change the caller's x in place.
constexpr int kConstant = -1;
constexpr int kLinear = 1;
constexpr int kQuadratic = 2;
constexpr int kMarkedConvex = 1;
constexpr int kMarkedConcave = -1;
constexpr int kMethodBranchAndBound = 1;

bool linear_type(int type) { return type == kConstant || type == kLinear; }

// A convex function gives a convex set only through an upper bound, a concave one only through a
// lower bound. Marked convex with bounds (-infinity, 4] passes, while [1, infinity) fails. A
// nonlinear constraint without a mark counts as not convex.
bool constraint_convex(const ZV_context *zc, int i) {
  if (linear_type(zc->app_cType[i])) return true;
  const int mark = zc->app_cFnType != nullptr ? zc->app_cFnType[i] : 0;
  if (mark != kMarkedConvex && mark != kMarkedConcave) return false;
  const double range = zc->options.bndrange;
  // A bound is finite only when strictly inside bndrange; one equal to it counts as absent.
  const bool lower = zc->app_cLoBnds[i] > -range, upper = zc->app_cUpBnds[i] < range;
  if (lower && upper) return false;  // an equality or a range
  if (mark == kMarkedConvex && lower) return false;
  return !(mark == kMarkedConcave && upper);
}

}  // namespace

MipProblemFlags mip_problem_flags(const ZV_context *zc) {
  MipProblemFlags f;
  bool constraints_linear = true, constraints_convex = true;
  // Without constraints both flags stay true, and the objective and app_ncc decide alone.
  for (int i = 0; i < zc->app_m; ++i) {
    constraints_linear = constraints_linear && linear_type(zc->app_cType[i]);
    constraints_convex = constraints_convex && constraint_convex(zc, i);
  }
  const bool objective_linear = linear_type(zc->objType);
  f.linear = objective_linear && constraints_linear && zc->app_ncc == 0 ? 1 : 0;
  // A linear model without complementarity sets this flag too, which is why the switch below tests
  // linear first when it picks its message.
  f.quadratic = (objective_linear || zc->objType == kQuadratic) && constraints_linear ? 1 : 0;
  const bool minimise = zc->objGoal == 0;
  const bool objective_convex = objective_linear || (zc->objFnType == kMarkedConvex && minimise) ||
                                (zc->objFnType == kMarkedConcave && !minimise);
  f.convex = objective_convex && constraints_convex && zc->app_ncc == 0 ? 1 : 0;
  return f;
}

void switch_to_branch_and_bound(ZV_context *zc, const MipProblemFlags &flags) {
  SolverOptions &o = zc->options;
  // Methods 0 and 1 are left as they are, and so is any model with neither flag.
  if (o.mip_method <= kMethodBranchAndBound || (flags.linear == 0 && flags.quadratic == 0)) return;
  logMessage(zc, flags.linear != 0 ? "Zorvan switching to Branch and Bound method for linear MIP.\n"
                                   : "Zorvan switching to Branch and Bound method for MIQP.\n");
  o.mip_method = kMethodBranchAndBound;
  o.mip_relaxable = 1;
}

void warn_nonconvex(ZV_context *zc) {
  bool warned = false;
  const auto warn = [&](const char *text) {
    logMessage(zc, "%s", text);
    warned = true;
  };
  if (zc->options.convex == 0) warn("WARNING: Problem marked as non-convex by user.\n");
  const bool qp = zc->pre_isQuadratic != 0;
  // The checker's verdict counts only while the convex option is -1; an explicit 0 has already
  // warned above.
  if (zc->options.convex == -1 && (qp || zc->pre_isQcqp != 0) && zc->pre_convexity == -1) {
    warn("WARNING: Zorvan convexity checker identified that the \n");
    logMessage(zc, qp ? "QP " : "QCQP ");
    logMessage(zc, "appears to be non-convex.\n");
  }
  if (zc->pre_nNonlinEq > 0) warn("WARNING: Problem appears to have nonlinear equalities and be non-convex.\n");
  if (zc->app_ncc > 0) warn("WARNING: Problem has complementarity constraints and is non-convex.\n");
  if (!warned) return;
  logMessage(zc, "         The Zorvan mixed integer solver is designed for convex problems.\n");
  logMessage(zc, "         For non-convex problems it is only a heuristic, and the reported\n");
  logMessage(zc, "         bounds and optimality claims cannot be verified.\n\n");
}

namespace {

// Moves start values outside their finite bounds onto them; the count moved.
int move_into_bounds(const ZV_context *zc, double *x) {
  const double range = zc->options.bndrange;
  int moved = 0;
  for (int j = 0; j < zc->app_n; ++j) {
    const double lo = zc->app_xLoBnds[j], up = zc->app_xUpBnds[j];
    // The upper bound is tested first and at most one branch runs, so a variable counts once: x =
    // 7 in [0, 5] becomes 5 and adds 1.
    if (up < range && x[j] > up) {
      x[j] = up;
      moved += 1;
    } else if (lo > -range && x[j] < lo) {
      x[j] = lo;
      moved += 1;
    }
  }
  return moved;
}

void report_shift(ZV_context *zc, const char *solver, int moved) {
  if (moved == 0) return;
  logMessage(zc, "%s solver shifted start point to satisfy bounds (%d %s).\n", solver, moved,
             moved == 1 ? "variable" : "variables");
}

// The nearer integer (floor on a tie) unless it leaves the bounds.
double rounded_in_bounds(double x, double lo, double up) {
  const double f = std::floor(x), c = std::ceil(x);
  // For 2.5 both distances are 0.5, so the floor 2 wins; with a lower bound of 2.2 it falls
  // outside and 3 is returned.
  if (c - x >= x - f) return f >= lo ? f : c;
  return c <= up ? c : f;
}

}  // namespace

void shift_start_point(ZV_context *zc, double *x) { report_shift(zc, "MINLP", move_into_bounds(zc, x)); }

void misqp_shift_start_point(ZV_context *zc, double *x) {
  // Clipping comes first so that rounding starts from a value already moved to its bounds. Without
  // a type array the loop ends at once and nothing is rounded.
  const int moved = move_into_bounds(zc, x);
  for (int j = 0; j < zc->app_n && zc->app_xType != nullptr; ++j) {
    const int type = zc->app_xType[j];
    if (type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY) {
      x[j] = rounded_in_bounds(x[j], zc->app_xLoBnds[j], zc->app_xUpBnds[j]);
    }
  }
  report_shift(zc, "MISQP", moved);
}

}  // namespace zorvan
