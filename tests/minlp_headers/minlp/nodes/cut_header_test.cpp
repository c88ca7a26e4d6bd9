// cut.h compiles on its own; the types later code relies on.
#include "minlp/nodes/cut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

TEST(MinlpHeaders, Cut) {
  using C = zorvan::Cut;
  static_assert(std::is_same_v<decltype(C::variable_indices), std::vector<std::int32_t>>);
  static_assert(std::is_same_v<zorvan::ConstraintId, std::int64_t>);
  static_assert(std::is_constructible_v<C, ZV_context *, zorvan::ConstraintId, zorvan::CutType>);
  static_assert(std::is_same_v<zorvan::CutList, std::vector<std::shared_ptr<const C>>>);
}
