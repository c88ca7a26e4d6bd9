// unscaled_presolved.h compiles on its own; the types later code relies on.
#include "minlp/nodes/unscaled_presolved.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, UnscaledPresolved) {
  static_assert(std::is_constructible_v<zorvan::UnscaledPresolved, ZV_context *>);
  static_assert(std::is_same_v<decltype(&zorvan::UnscaledPresolved::jacobian),
                               double (zorvan::UnscaledPresolved::*)(std::int64_t) const>);
}
