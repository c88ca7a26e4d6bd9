// counter.h compiles on its own; the types later code relies on.
#include "minlp/driver/counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, Counter) {
  static_assert(std::is_same_v<zorvan::Counter, std::int64_t>);
}
