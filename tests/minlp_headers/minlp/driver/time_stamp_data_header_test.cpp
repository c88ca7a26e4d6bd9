// time_stamp_data.h compiles on its own; the types later code relies on.
#include "minlp/driver/time_stamp_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <type_traits>

// Build-time checks on the solver's time-stamp data, whose listed members must stay accessible for
// decltype to name them.
TEST(MinlpHeaders, BnbTimeStampData) {
  using D = zorvan::TimeStampData;
  static_assert(std::is_base_of_v<bnblib::AbstractTimeStampData, D>);
  static_assert(std::is_same_v<decltype(D::cuts), zorvan::CutSet>);
  static_assert(std::is_same_v<decltype(D::open_nodes), std::int64_t>);
  static_assert(std::is_same_v<decltype(D::convexity_status), std::int32_t>);
  // heuristic_statistics_header_test.cpp requires the same 15 of HeuristicStatisticsTable, so both
  // counts change together.
  static_assert(std::tuple_size_v<decltype(D::heuristic_statistics)> == 15);
}
