// machine_parameters.h compiles on its own; the types later code relies on.
#include "bnblib/machine_parameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

// decltype of a member gives its declared type without an object, and is_same allows no
// conversion: a count narrowed to a 32-bit integer would stop the build although assignments to it
// still compiled.
TEST(MinlpHeaders, MachineParameters) {
  using P = bnblib::MachineParameters;
  static_assert(std::is_same_v<decltype(P::number_of_tasks_per_time_stamp), std::int64_t>);
  static_assert(std::is_same_v<decltype(P::time_limit), double>);
  static_assert(std::is_same_v<decltype(P::number_of_threads), std::int64_t>);
  static_assert(std::is_same_v<decltype(P::gantt_prefix), std::string>);
  static_assert(std::is_same_v<decltype(P::reserved), std::int64_t>);
  static_assert(std::is_same_v<decltype(P::sub_solve_ms_threads), std::int64_t>);
}
