// abstract_node.h compiles on its own; the types later code relies on.
#include "bnblib/abstract_node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>

// All checks happen at compile time; no node is created.
TEST(MinlpHeaders, AbstractNode) {
  using N = bnblib::AbstractNode;
  static_assert(std::has_virtual_destructor_v<N> && !std::is_abstract_v<N>);
  // Shared ownership: a node keeps its father, and through it the whole chain of ancestors, alive
  // as long as it exists itself.
  static_assert(std::is_same_v<decltype(N::father), std::shared_ptr<N>>);
  static_assert(std::is_same_v<decltype(N::depth), std::int64_t>);
  static_assert(std::is_same_v<decltype(N::position), std::int64_t>);
  static_assert(std::is_same_v<decltype(N::reverse_position), std::int64_t>);
}
