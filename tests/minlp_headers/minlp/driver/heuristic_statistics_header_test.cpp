// heuristic_statistics.h compiles on its own; the types later code relies on.
#include "minlp/driver/heuristic_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <type_traits>

TEST(MinlpHeaders, HeuristicStatistics) {
  static_assert(std::tuple_size_v<zorvan::HeuristicStatisticsTable> == 15);
  static_assert(zorvan::HEURISTIC_ROUNDING == 3 && zorvan::HEURISTIC_LOCAL_SEARCH == 14);
  static_assert(std::is_same_v<decltype(zorvan::HeuristicStatistics::calls), std::int64_t>);
}
