// branching_decision.h compiles on its own; the types later code relies on.
#include "minlp/branching/branching_decision.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

TEST(MinlpHeaders, BranchingDecision) {
  using B = zorvan::AbstractBranchingDecision;
  static_assert(std::is_abstract_v<B> && std::has_virtual_destructor_v<B>);
  static_assert(std::is_same_v<decltype(B::priority_), double>);
  static_assert(std::is_same_v<decltype(std::declval<const B &>().to_string()), std::string>);
}
