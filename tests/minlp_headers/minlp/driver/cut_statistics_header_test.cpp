// cut_statistics.h compiles on its own; the types later code relies on.
#include "minlp/driver/cut_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <type_traits>

TEST(MinlpHeaders, CutStatistics) {
  static_assert(sizeof(zorvan::CutStatistics) == 9 * sizeof(std::int64_t) + sizeof(double));
  static_assert(std::tuple_size_v<zorvan::CutStatisticsTable> == 10);
}
