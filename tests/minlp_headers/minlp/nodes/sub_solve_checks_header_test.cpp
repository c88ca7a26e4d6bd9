// sub_solve_checks.h compiles on its own; the types later code relies on.
#include "minlp/nodes/sub_solve_checks.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, SubSolveChecks) {
  static_assert(std::is_same_v<decltype(&zorvan::check_reduced_costs), bool (*)(zorvan::NodeTask &, ZV_context *)>);
}
