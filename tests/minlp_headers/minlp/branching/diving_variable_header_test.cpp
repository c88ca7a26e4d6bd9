// diving_variable.h compiles on its own; the types later code relies on.
#include "minlp/branching/diving_variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

TEST(MinlpHeaders, DivingVariable) {
  using D = zorvan::DivingVariable;
  static_assert(std::is_same_v<decltype(D::index), std::int64_t>);
  static_assert(std::is_same_v<decltype(D::scores), std::vector<double>>);
  EXPECT_TRUE((D{0, 1.0, {0.0, 5.0}} < D{1, 0.0, {1.0, 0.0}}));  // fractional before nearly integral
}
