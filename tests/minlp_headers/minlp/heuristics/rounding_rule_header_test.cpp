// rounding_rule.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/rounding_rule.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, RoundingRule) {
  static_assert(static_cast<int>(zorvan::RoundingRule::FCRD) == 12);
  static_assert(static_cast<int>(zorvan::RoundingRule::LFCR) == zorvan::kRoundingRuleCount - 1);
}
