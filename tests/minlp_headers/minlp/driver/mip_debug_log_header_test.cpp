// mip_debug_log.h compiles on its own; the types later code relies on.
#include "minlp/driver/mip_debug_log.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, MipDebugLog) {
  static_assert(!std::is_copy_constructible_v<zorvan::MipDebugLog>);
  const zorvan::MipDebugLog none;
  EXPECT_FALSE(none.is_open());
}
