// branching_decision_variables.h compiles on its own; the types later code relies on.
#include "minlp/branching/branching_decision_variables.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

TEST(MinlpHeaders, BranchingDecisionVariables) {
  using V = zorvan::BranchingDecisionVariables;
  static_assert(std::is_base_of_v<zorvan::AbstractBranchingDecision, V> && !std::is_abstract_v<V>);
  static_assert(std::is_same_v<decltype(V::decisions_), std::vector<zorvan::BranchingDecisionVariable>>);
}
