// abstract_solution.h compiles on its own; the types later code relies on.
#include "bnblib/abstract_solution.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

TEST(MinlpHeaders, AbstractSolution) {
  using S = bnblib::AbstractSolution;
  static_assert(std::is_abstract_v<S> && std::has_virtual_destructor_v<S>);
  static_assert(std::is_same_v<decltype(std::declval<const S &>().is_better_than(std::declval<const S &>())), bool>);
}
