// cut_application.h compiles on its own; the types later code relies on.
#include "minlp/nodes/cut_application.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, CutApplication) {
  static_assert(std::is_same_v<decltype(&zorvan::apply_cut), void (*)(const zorvan::Cut &, ZV_context *)>);
  static_assert(std::is_same_v<decltype(&zorvan::apply_cuts), void (*)(ZV_context *, const zorvan::CutList &)>);
}
