// Texts of the machine's errors that more than one operation raises.
#pragma once

#include <cstdint>
#include <string>

namespace bnblib {

// The refusal of a duration below 1; subject names the task ("Added task 4").
inline std::string duration_error_text(const std::string &subject, std::int64_t duration) {
  return "A task can only target time stamps greater or equal to its starting time stamp + 1. " + subject +
         " targets its starting time stamp + " + std::to_string(duration) + ".";
}

}  // namespace bnblib
