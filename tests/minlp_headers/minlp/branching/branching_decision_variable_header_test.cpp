// branching_decision_variable.h compiles on its own; the types later code relies on.
#include "minlp/branching/branching_decision_variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, BranchingDecisionVariable) {
  using V = zorvan::BranchingDecisionVariable;
  static_assert(std::is_base_of_v<zorvan::AbstractBranchingDecision, V> && !std::is_abstract_v<V>);
  static_assert(std::is_same_v<decltype(V::variable_), std::int64_t>);
  static_assert(std::is_same_v<decltype(V::upper_bound_), double>);
}
