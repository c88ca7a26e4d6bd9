// The reduced cost of a presolved variable from the multipliers of a solved
// context. The transform bits say what the multiplier array holds right
// now: scaled values are brought back to the unscaled problem, and a
// maximisation's multipliers not negated by the solve are negated, so the
// value is the one of the minimised, unscaled problem.
#include "minlp/driver/reduced_cost.h"

#include "context/context.h"
#include "eval/max_sign.h"
#include "minlp/driver/objective_goal.h"
#include "solve/problem_scaling.h"

namespace zorvan {

double get_reduced_cost(ZV_context *solved, std::int32_t index) {
  double value = solved->pre_l[solved->pre_m + index];
  const std::int32_t state = solved->transformState;
  if (solved->options.scale != 0 && (state & TRANSFORM_MULTIPLIERS) != 0) {
    // A scaled bound multiplier is s_0 d_j times the unscaled one.
    if (solved->scaleFactors != nullptr) value /= solved->scaleFactors[solved->pre_m];
    if (solved->pre_varScaleFactors != nullptr) value /= solved->pre_varScaleFactors[index];
  }
  if (!minimises(solved) && (state & SIGN_MULTIPLIERS) == 0) value = -value;
  return value;
}

}  // namespace zorvan
