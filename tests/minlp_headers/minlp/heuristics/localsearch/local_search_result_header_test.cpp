// local_search_result.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/local_search_result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, LocalSearchResult) {
  using R = zorvan::LocalSearchResult;
  static_assert(std::is_same_v<decltype(R::numberOfIterations), std::int64_t>);
  static_assert(std::is_same_v<decltype(R::initialNumberViolated), std::int32_t>);
}
