/*
 * Reads one variable, row or Jacobian entry at a time from a solved context's presolved arrays and
 * converts it to the unscaled, minimised problem. The constructor caches the factor pointers and
 * the sense; nothing is written back to the context. Most readers test a transform bit first,
 * because undoing a scaling that is not applied would distort the value.
 */
#include "minlp/nodes/unscaled_presolved.h"

#include <cfloat>

#include "context/context.h"
#include "eval/max_sign.h"
#include "minlp/driver/objective_goal.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/problem_scaling.h"

namespace zorvan {

namespace {

// Tested before any unscaling: a marker times a factor of 0.5 would pass for a finite bound.
bool is_infinite_marker(double value) { return value <= -DBL_MAX || value >= DBL_MAX; }

}  // namespace

UnscaledPresolved::UnscaledPresolved(ZV_context *solved)
    : zc_(solved),
      factors_(solved->options.scale != ZV_SCALE_NEVER ? solved->scaleFactors : nullptr),
      variable_factors_(solved->pre_varScaleFactors),
      variable_shifts_(solved->pre_varScaleShifts),
      maximising_(!minimises(solved)) {}

bool UnscaledPresolved::applied(std::int32_t bits) const { return (zc_->transformState & bits) != 0; }

double UnscaledPresolved::objective() const {
  double value = zc_->pre_f;
  if (applied(TRANSFORM_OBJECTIVE) && factors_ != nullptr) value /= factors_[zc_->pre_m];
  // The sign bit means the value is already negated, so only a maximisation without it is flipped:
  // a maximum of 7 reads as -7.
  if (maximising_ && !applied(SIGN_OBJECTIVE)) value = -value;
  return value;
}

double UnscaledPresolved::gradient(std::int32_t j) const {
  double value = zc_->pre_objGrad[j];
  if (applied(TRANSFORM_DERIVATIVES)) {
    if (factors_ != nullptr) value /= factors_[zc_->pre_m];
    // Chain rule: with x = d * y + t the derivative by y is d times that by x. For d = 2, a stored
    // 6 gives 3; the shift t plays no part.
    if (variable_factors_ != nullptr) value /= variable_factors_[j];
  }
  if (maximising_ && !applied(SIGN_OBJ_GRADIENT)) value = -value;
  return value;
}

double UnscaledPresolved::variable_value(std::int32_t j, double scaled) const {
  // Factor before shift: with d = 2 and t = 1, a scaled 3 becomes 7.
  if (variable_factors_ != nullptr) scaled *= variable_factors_[j];
  if (variable_shifts_ != nullptr) scaled += variable_shifts_[j];
  return scaled;
}

double UnscaledPresolved::x(std::int32_t j) const {
  const double value = zc_->pre_x[j];
  return applied(TRANSFORM_POINT) ? variable_value(j, value) : value;
}

double UnscaledPresolved::lower(std::int32_t j) const {
  const double value = zc_->pre_xLoBnds[j];
  return is_infinite_marker(value) ? value : unscaleVariable(zc_, j, value);
}

double UnscaledPresolved::upper(std::int32_t j) const {
  const double value = zc_->pre_xUpBnds[j];
  return is_infinite_marker(value) ? value : unscaleVariable(zc_, j, value);
}

double UnscaledPresolved::row_value(std::int32_t i) const {
  const double value = zc_->pre_c[i];
  return applied(TRANSFORM_CONSTRAINTS) && factors_ != nullptr ? value / factors_[i] : value;
}

double UnscaledPresolved::row_bound(std::int32_t i, double scaled) const {
  if (is_infinite_marker(scaled) || !applied(TRANSFORM_CON_BOUNDS) || factors_ == nullptr) return scaled;
  return scaled / factors_[i];
}

double UnscaledPresolved::row_lower(std::int32_t i) const { return row_bound(i, zc_->pre_cLoBnds[i]); }
double UnscaledPresolved::row_upper(std::int32_t i) const { return row_bound(i, zc_->pre_cUpBnds[i]); }

double UnscaledPresolved::jacobian(std::int64_t entry) const {
  double value = zc_->pre_jac[entry];
  if (!applied(TRANSFORM_DERIVATIVES)) return value;
  if (factors_ != nullptr) value /= factors_[zc_->pre_jacIndexCons[entry]];
  // Each entry carries its row's factor and its column's, looked up through the entry's own row
  // and column indices.
  if (variable_factors_ != nullptr) value /= variable_factors_[zc_->pre_jacIndexVars[entry]];
  return value;
}

bool has_variable_scaling(const ZV_context *zc) {
  return zc->pre_varScaleFactors != nullptr || zc->pre_varScaleShifts != nullptr;
}

}  // namespace zorvan
