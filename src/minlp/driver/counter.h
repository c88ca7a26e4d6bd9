// Durations, time stamps, identifiers, positions and counters of the task
// code are signed 64-bit.
#pragma once

#include <cstdint>
#include <limits>

namespace zorvan {

using Counter = std::int64_t;

// A count as the context's 32-bit counters hold it: a total beyond their
// range stays at the nearest end rather than wrapping.
inline std::int32_t to_context_counter(Counter count) {
  constexpr Counter largest = std::numeric_limits<std::int32_t>::max();
  constexpr Counter smallest = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(count > largest ? largest : (count < smallest ? smallest : count));
}

}  // namespace zorvan
