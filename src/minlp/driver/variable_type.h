// Variable types as the integrality rules read them.
#pragma once

#include <cstdint>

#include "zorvan.h"

namespace zorvan {

// Integer (1) or binary (2).
inline bool is_integer_type(std::int32_t type) { return type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY; }

}  // namespace zorvan
