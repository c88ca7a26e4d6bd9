// reduced_cost.h compiles on its own; the types later code relies on.
#include "minlp/driver/reduced_cost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, ReducedCost) {
  static_assert(std::is_same_v<decltype(&zorvan::get_reduced_cost), double (*)(ZV_context *, std::int32_t)>);
}
