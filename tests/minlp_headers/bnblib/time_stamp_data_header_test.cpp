// time_stamp_data.h compiles on its own; the types later code relies on.
#include "bnblib/time_stamp_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>

TEST(MinlpHeaders, TimeStampData) {
  using D = bnblib::AbstractTimeStampData;
  static_assert(std::has_virtual_destructor_v<D> && !std::is_copy_constructible_v<D>);
  static_assert(std::is_same_v<decltype(D::solution_pool_), std::unique_ptr<bnblib::SolutionPool>>);
  static_assert(std::is_same_v<decltype(D::tasks_to_start_), std::int64_t>);
  static_assert(std::is_same_v<decltype(D::node_value_total_), double>);
}
