// node_nlpbb.h compiles on its own; the types later code relies on.
#include "minlp/nodes/node_nlpbb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Pins at compile time what users of NodeNLPBB depend on: its base class, default construction and
// exact member types. The body runs nothing, so a mismatch breaks the build instead of failing a
// test.
TEST(MinlpHeaders, NodeNLPBB) {
  using N = zorvan::NodeNLPBB;
  static_assert(std::is_base_of_v<bnblib::AbstractNode, N> && std::is_default_constructible_v<N>);
  static_assert(std::is_same_v<decltype(N::branching_decision), std::unique_ptr<zorvan::AbstractBranchingDecision>>);
  static_assert(std::is_same_v<decltype(N::lower_bound_changes), std::vector<std::pair<std::int64_t, double>>>);
  static_assert(std::is_same_v<decltype(N::cuts_per_pass), std::vector<zorvan::CutList>>);
}
