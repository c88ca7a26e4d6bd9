// local_search_moves.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/local_search_moves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, LocalSearchMoves) {
  static_assert(sizeof(zorvan::Move) == 3 * sizeof(double));
  static_assert(sizeof(zorvan::CoupledVariableCoeff) == 3 * sizeof(double));
  static_assert(std::is_same_v<decltype(zorvan::QuadConstRoots::type), std::int32_t>);
}
