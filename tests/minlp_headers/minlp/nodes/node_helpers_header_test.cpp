// node_helpers.h compiles on its own; the types later code relies on.
#include "minlp/nodes/node_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, NodeHelpers) {
  static_assert(std::is_same_v<decltype(&zorvan::fractionality), double (*)(ZV_context *, std::int32_t)>);
}
