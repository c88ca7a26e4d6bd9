// index_map.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/index_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, IndexMap) {
  using M = zorvan::IndexMap<std::int64_t>;
  static_assert(std::is_same_v<decltype(M::Entry::key), std::int64_t>);
  static_assert(std::is_same_v<decltype(M::size), std::int64_t>);
}
