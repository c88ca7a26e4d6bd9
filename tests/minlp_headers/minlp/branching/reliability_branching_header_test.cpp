// reliability_branching.h compiles on its own; the signatures later code relies on.
#include "minlp/branching/reliability_branching.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, ReliabilityBranching) {
  using Step = zorvan::BranchingDecisions (*)(zorvan::NodeTaskDynamicData &, ZV_context *);
  static_assert(std::is_same_v<decltype(&zorvan::branch_by_reliability), Step>);
  static_assert(std::is_same_v<decltype(zorvan::ReliabilityCandidate::variable), std::int64_t>);
}
