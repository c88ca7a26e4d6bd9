// local_search_model.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/local_search_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, LocalSearchModel) {
  static_assert(std::is_same_v<decltype(zorvan::VariableRowCoefficients::row), std::int64_t>);
  static_assert(std::is_same_v<decltype(zorvan::ConstraintQuadStruct::second), std::int64_t>);
  static_assert(std::is_same_v<decltype(zorvan::Constraint::type), std::int32_t>);
  static_assert(std::is_same_v<decltype(zorvan::LocalSearchModel::linearTermCount), std::int64_t>);
}
