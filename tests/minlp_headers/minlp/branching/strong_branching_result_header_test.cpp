// strong_branching_result.h compiles on its own; the record's fields start unevaluated and neutral.
#include "minlp/branching/strong_branching_result.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, StrongBranchingResult) {
  static_assert(std::is_trivially_copyable_v<zorvan::StrongBranchingResult>);
  const zorvan::StrongBranchingResult r;
  EXPECT_FALSE(r.evaluated || r.down_infeasible || r.up_infeasible || r.down_unresolved || r.up_unresolved);
  EXPECT_EQ(r.down_gain + r.up_gain, 0.0);
}
