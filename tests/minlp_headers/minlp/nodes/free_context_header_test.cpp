// free_context.h compiles on its own; the types later code relies on.
#include "minlp/nodes/free_context.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, FreeContext) {
  static_assert(std::is_same_v<decltype(&zorvan::free_context), void (*)(ZV_context *&)>);
}
