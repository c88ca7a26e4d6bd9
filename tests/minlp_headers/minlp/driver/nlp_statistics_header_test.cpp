// nlp_statistics.h compiles on its own; the types later code relies on.
#include "minlp/driver/nlp_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, NlpStatistics) {
  using S = zorvan::ZorvanNlpStatistics;
  static_assert(sizeof(S) == 12 * 8);
  static_assert(std::is_same_v<decltype(S::lp_iterations), std::int64_t>);
  static_assert(std::is_same_v<decltype(S::solve_time), double>);
}
