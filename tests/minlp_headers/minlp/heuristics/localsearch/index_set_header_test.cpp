// index_set.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/index_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

TEST(MinlpHeaders, IndexSet) {
  using S = zorvan::IndexSet;
  static_assert(std::is_same_v<decltype(S::list), std::vector<std::int64_t>>);
  static_assert(std::is_same_v<decltype(S::count), std::int64_t>);
}
