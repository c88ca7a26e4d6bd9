// node_list_sizes.h compiles on its own; the types later code relies on.
#include "minlp/nodes/node_list_sizes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

TEST(MinlpHeaders, NodeListSizes) {
  static_assert(sizeof(zorvan::NodeListSizes) == 5 * sizeof(std::size_t));
}
