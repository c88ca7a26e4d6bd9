// node_lp_relaxation.h compiles on its own; the types later code relies on.
#include "minlp/nodes/node_lp_relaxation.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, NodeLpRelaxation) {
  using R = zorvan::NodeLpRelaxation;
  static_assert(std::is_nothrow_move_constructible_v<R> && !std::is_copy_constructible_v<R>);
  static_assert(std::is_same_v<decltype(&zorvan::make_lp_relaxation), R (*)(ZV_context *, ZV_context *)>);
  static_assert(std::is_same_v<decltype(&zorvan::build_linearized_lp), void (*)(ClpSimplex &, ZV_context *)>);
}
