// Variable types and integer distances as the integrality rules read them.
#pragma once

#include <cmath>
#include <cstdint>

#include "minlp/nodes/node_helpers.h"
#include "zorvan.h"

namespace zorvan {

// Integer (1) or binary (2).
inline bool is_integer_type(std::int32_t type) { return type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY; }

// |value - nearest integer|, rounding half to even; NaN for a NaN.
inline double distance_to_integer(double value) { return std::fabs(value - round_to_nearest(value)); }

}  // namespace zorvan
