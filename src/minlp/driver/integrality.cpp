// Integrality tests, relaxation and fixings of a context's integer
// variables. Every integer variable counts, also one outside its bounds.
#include "minlp/driver/integrality.h"

#include <cmath>
#include <stdexcept>

#include "context/context.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {

namespace {

// Without a type array every variable counts as continuous, so the loops here then find no integer
// variable.
bool is_integer(const ZV_context *zc, std::int32_t j) {
  return zc->app_xType != nullptr && is_integer_type(zc->app_xType[j]);
}

// Guards the two functions that overwrite app_xType: app_xTypeSaved is the copy that
// restore_variable_types reads, so relaxing without it could not be undone.
void require_saved_types(const ZV_context *zc, const char *operation) {
  if (zc->app_xTypeSaved == nullptr)
    throw std::logic_error(std::string("'") + operation + "' needs the saved variable types of a sub-problem.");
}

// Calls visit(distance) for every integer variable farther than
// mip_integer_tol from an integer.
template <typename Visit>
void for_fractional(const ZV_context *zc, const double *x, Visit visit) {
  const double tolerance = zc->options.mip_integer_tol;
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (!is_integer(zc, j)) continue;
    const double distance = distance_to_integer(x[j]);
    // The test is strict. With a tolerance of 0.1, x[j] = 2.95 (distance 0.05) is skipped and 2.7
    // (distance 0.3) is visited; a NaN distance fails the test and is skipped too.
    if (distance > tolerance) visit(distance);
  }
}

}  // namespace

bool integer_values_equal(ZV_context *zc, const double *a, const double *b) {
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (is_integer(zc, j) && !(a[j] == b[j])) return false;
  }
  return true;
}

bool is_variable_fixed(ZV_context *zc, std::int32_t index) {
  const double lower = zc->app_xLoBnds[index];
  const double upper = zc->app_xUpBnds[index];
  if (!is_integer(zc, index)) return lower == upper;
  const double tolerance = zc->options.mip_integer_tol;
  // The smallest and largest integers within tolerance must be the same. With a tolerance of 1e-6,
  // bounds 0.5 and 1.5 give 1 == 1, fixed; 0 and 1 give 0 != 1, free; 1.2 and 1.8 hold no integer
  // and give 2 != 1, so not fixed.
  return std::ceil(lower - tolerance) == std::floor(upper + tolerance);
}

void relax_integrality(ZV_context *zc) {
  require_saved_types(zc, "relax_integrality");
  for (std::int32_t j = 0; j < zc->app_n; ++j) zc->app_xType[j] = ZVL_VARTYPE_CONTINUOUS;
}

void restore_variable_types(ZV_context *zc) {
  require_saved_types(zc, "restore_variable_types");
  for (std::int32_t j = 0; j < zc->app_n; ++j) zc->app_xType[j] = zc->app_xTypeSaved[j];
}

// Continuous variables keep their bounds and get only the start value, so values needs app_n
// entries, not just those of the integer variables.
int fix_integer_variables(ZV_context *zc, const double *values) {
  int result = 0;
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (is_integer(zc, j)) {
      (void)ZV_set_var_lobnd(zc, j, values[j]);
      (void)ZV_set_var_upbnd(zc, j, values[j]);
    }
    result = ZV_set_var_primal_init_value(zc, j, values[j]);
  }
  return result;
}

Counter count_fractional_integers(ZV_context *zc, const double *x) {
  Counter count = 0;
  for_fractional(zc, x, [&](double) { ++count; });
  return count;
}

Counter count_fractional_integers(ZV_context *zc) { return count_fractional_integers(zc, zc->app_x); }

double sum_fractionality(ZV_context *zc, const double *x) {
  double sum = 0.0;
  for_fractional(zc, x, [&](double distance) { sum += distance; });
  return sum;
}

double sum_fractionality(ZV_context *zc) { return sum_fractionality(zc, zc->app_x); }

}  // namespace zorvan
