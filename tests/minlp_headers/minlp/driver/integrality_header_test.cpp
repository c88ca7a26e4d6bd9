// integrality.h compiles on its own; the types later code relies on.
#include "minlp/driver/integrality.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, Integrality) {
  static_assert(std::is_same_v<decltype(zorvan::count_fractional_integers(nullptr)), zorvan::Counter>);
  static_assert(std::is_same_v<decltype(zorvan::is_variable_fixed(nullptr, 0)), bool>);
}
