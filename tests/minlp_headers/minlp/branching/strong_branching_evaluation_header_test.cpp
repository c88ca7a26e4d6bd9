// strong_branching_evaluation.h compiles on its own; the signatures later code relies on.
#include "minlp/branching/strong_branching_evaluation.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, StrongBranchingEvaluation) {
  using Evaluation = zorvan::StrongBranchingResult (*)(zorvan::ZorvanTask::DynamicData &, const double *, std::int64_t);
  static_assert(std::is_same_v<decltype(&zorvan::strong_branching_evaluation), Evaluation>);
  static_assert(std::is_same_v<decltype(&zorvan::classify_strong_branch), zorvan::StrongBranchOutcome (*)(int)>);
}
