// The reduced cost of a presolved variable of a solved context.
#pragma once

#include <cstdint>

#include "zorvan.h"

namespace zorvan {

// The bound multiplier of presolved variable index, in the scale and sign of
// the minimised problem.
double get_reduced_cost(ZV_context *solved, std::int32_t index);

}  // namespace zorvan
