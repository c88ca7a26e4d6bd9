// solution.h compiles on its own; the types later code relies on.
#include "minlp/driver/solution.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

// Build-time checks of the solution type's place under the engine's base class and of two ways to
// construct it.
TEST(MinlpHeaders, Solution) {
  using S = zorvan::Solution;
  static_assert(std::is_base_of_v<bnblib::AbstractSolution, S> && !std::is_abstract_v<S>);
  // Only the argument types are tested, and implicit conversions also pass; no constructor runs.
  static_assert(std::is_constructible_v<S, ZV_context *, ZV_context *, std::string, int>);
  static_assert(std::is_constructible_v<S, ZV_context *, const double *, const double *, const double *, const double *,
                                        double, double, double, double, std::string, int>);
  static_assert(std::is_same_v<decltype(S::origin), std::string>);
}
