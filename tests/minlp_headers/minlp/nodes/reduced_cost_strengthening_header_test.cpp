// reduced_cost_strengthening.h compiles on its own; the types later code relies on.
#include "minlp/nodes/reduced_cost_strengthening.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, ReducedCostStrengthening) {
  static_assert(std::is_same_v<decltype(&zorvan::strengthen_bounds_by_reduced_costs),
                               void (*)(ZV_context *, zorvan::NodeNLPBB &, ZV_context *, double)>);
}
