// dfs_local_node_manager.h compiles on its own; the types later code relies on.
#include "bnblib/dfs_local_node_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, DfsLocalNodeManager) {
  static_assert(std::is_base_of_v<bnblib::AbstractLocalNodeManager, bnblib::DfsLocalNodeManager>);
  static_assert(!std::is_abstract_v<bnblib::DfsLocalNodeManager>);
  constexpr bnblib::DfsSettings off;
  static_assert(off.max_relative_depth == -1 && off.max_backtracks == -1);
  static_assert(sizeof(bnblib::DfsSettings) == 6 * sizeof(std::int64_t));
}
