// number_format.h compiles on its own; the types later code relies on.
#include "minlp/driver/number_format.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

TEST(MinlpHeaders, NumberFormat) {
  static_assert(std::is_same_v<decltype(zorvan::format_number(0.5)), std::string>);
}
