// pseudo_cost_estimates.h compiles on its own; the signatures later code relies on.
#include "minlp/branching/pseudo_cost_estimates.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, PseudoCostEstimates) {
  using Record = zorvan::VariablePseudoCostInformation;
  static_assert(std::is_same_v<decltype(&zorvan::is_reliable), bool (*)(const Record &)>);
  static_assert(
      std::is_same_v<decltype(&zorvan::estimated_result), zorvan::StrongBranchingResult (*)(const Record &, double)>);
}
