// variable_pseudo_cost_information.h compiles on its own; the types later code relies on.
#include "minlp/nodes/variable_pseudo_cost_information.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, PseudoCostInformation) {
  using P = zorvan::VariablePseudoCostInformation;
  static_assert(std::is_same_v<decltype(P::down_count), std::int32_t>);
  static_assert(std::is_same_v<decltype(P::up_sum), double>);
}
