// Integrality tests and fixings on a context; integer variables are those of
// type 1 or 2, and the nearest integer is taken with the rounding mode set to
// round-to-nearest.
#pragma once

#include <cstdint>

#include "minlp/driver/counter.h"
#include "zorvan.h"

namespace zorvan {

// a and b exactly equal on every integer variable (a NaN never equals).
bool integer_values_equal(ZV_context *zc, const double *a, const double *b);
// Integer: ceil(lo - mip_integer_tol) == floor(up + mip_integer_tol);
// continuous: lo == up.
bool is_variable_fixed(ZV_context *zc, std::int32_t index);
// Every variable continuous; the saved types keep the integrality.
void relax_integrality(ZV_context *zc);
// Every type back from the saved types.
void restore_variable_types(ZV_context *zc);
// Integer variables fixed at values, every variable started there; the
// result of the last initial-point call (0 when n is 0).
int fix_integer_variables(ZV_context *zc, const double *values);
// The objective takes integer values on integer points.
bool is_objective_integral(ZV_context *zc);
// Integer variables farther than mip_integer_tol from an integer, and the
// sum of those distances, at x or at the context's own point.
Counter count_fractional_integers(ZV_context *zc, const double *x);
Counter count_fractional_integers(ZV_context *zc);
double sum_fractionality(ZV_context *zc, const double *x);
double sum_fractionality(ZV_context *zc);

}  // namespace zorvan
