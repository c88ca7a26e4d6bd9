// Small tests on a context's variables used along the node road; the
// nearest integer is taken with the rounding mode set to round-to-nearest.
#pragma once

#include <cstdint>

#include "zorvan.h"

namespace zorvan {

// The variable's type is integer (1) or binary (2).
bool is_integer_variable(ZV_context *zc, std::int32_t index);
// |x_i - nearest integer| at the context's point.
double fractionality(ZV_context *zc, std::int32_t index);
double round_to_nearest(double value);
// Moves every integer variable of main_context whose value in zc lies outside
// zc's bounds by no more than its feasibility tolerance onto that bound: the
// LP and NLP solvers may leave a bound by their own tolerance.
void snap_integers_to_bounds(ZV_context *main_context, ZV_context *zc);
// Whether the objective or a value of zc's point is not a number.
bool point_has_nan(const ZV_context *zc, double objective);

}  // namespace zorvan
