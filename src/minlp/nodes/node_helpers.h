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

}  // namespace zorvan
