// rounding_steps.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/rounding_steps.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, RoundingSteps) {
  static_assert(std::is_same_v<decltype(zorvan::rounding::RoundingState::value), std::vector<double>>);
}
