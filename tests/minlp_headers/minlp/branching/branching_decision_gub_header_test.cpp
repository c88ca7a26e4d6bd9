// branching_decision_gub.h compiles on its own; the types later code relies on.
#include "minlp/branching/branching_decision_gub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

TEST(MinlpHeaders, BranchingDecisionGub) {
  using G = zorvan::BranchingDecisionGub;
  static_assert(std::is_base_of_v<zorvan::AbstractBranchingDecision, G> && !std::is_abstract_v<G>);
  static_assert(std::is_same_v<decltype(G::variables_), std::vector<std::int64_t>>);
}
