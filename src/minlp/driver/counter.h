// Durations, time stamps, identifiers, positions and counters of the task
// code are signed 64-bit.
#pragma once

#include <cstdint>

namespace zorvan {

using Counter = std::int64_t;

}  // namespace zorvan
