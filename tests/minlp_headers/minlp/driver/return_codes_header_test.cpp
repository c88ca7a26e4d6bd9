// return_codes.h compiles on its own; the types later code relies on.
#include "minlp/driver/return_codes.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, ReturnCodes) {
  static_assert(std::is_same_v<decltype(&zorvan::is_feasible_point_code), bool (*)(int)>);
  static_assert(std::is_same_v<decltype(&zorvan::is_listed_code), bool (*)(int)>);
}
