// local_search_parameters.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/local_search_parameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, LocalSearchParameters) {
  using P = zorvan::LocalSearchParameters;
  static_assert(std::is_same_v<decltype(P::maxIterations), std::int32_t>);
  static_assert(std::is_same_v<decltype(P::sampleSize), std::int64_t>);
  static_assert(std::is_same_v<decltype(P::epsilon), double>);
  static_assert(std::is_copy_constructible_v<P>);
}
