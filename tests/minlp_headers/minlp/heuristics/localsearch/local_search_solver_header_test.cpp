// local_search_solver.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/local_search_solver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>

// Build-time checks of the member types the local search solver holds; no solver object is
// created.
TEST(MinlpHeaders, LocalSearchSolver) {
  using S = zorvan::LocalSearchSolver;
  static_assert(std::is_same_v<decltype(S::ConstraintData::violatedPosition), std::int64_t>);
  static_assert(std::is_same_v<decltype(S::violatedRowCount), zorvan::IndexMap<std::int64_t>>);
  static_assert(std::is_same_v<decltype(S::coupled), zorvan::IndexMap<zorvan::CoupledVariableCoeff>>);
  // The exact engine matters: std::mt19937 would give a different sequence for the same seed, and
  // swapping it in stops the build here.
  static_assert(std::is_same_v<decltype(S::engine64), std::mt19937_64>);
  static_assert(std::is_same_v<decltype(S::stopStep), std::int32_t>);
}
