// solution_pool.h compiles on its own; the types later code relies on.
#include "bnblib/solution_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

TEST(MinlpHeaders, SolutionPool) {
  static_assert(bnblib::SolutionPool::kCapacity == 10);
  static_assert(std::has_virtual_destructor_v<bnblib::SolutionPool>);
  static_assert(std::is_polymorphic_v<bnblib::SolutionPoolComparator>);
  static_assert(std::is_invocable_r_v<void, decltype(&bnblib::SolutionPool::insert), bnblib::SolutionPool &,
                                      std::shared_ptr<bnblib::AbstractSolution>>);
}
