// local_node_manager.h compiles on its own; the types later code relies on.
#include "bnblib/local_node_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>

TEST(MinlpHeaders, LocalNodeManager) {
  using L = bnblib::AbstractLocalNodeManager;
  static_assert(std::is_abstract_v<L> && std::has_virtual_destructor_v<L>);
  static_assert(std::is_same_v<decltype(std::declval<L &>().pop_node()), std::shared_ptr<bnblib::AbstractNode>>);
}
