// cut_pool.h compiles on its own; the types later code relies on.
#include "minlp/nodes/cut_pool.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

TEST(MinlpHeaders, CutPool) {
  static_assert(std::has_virtual_destructor_v<zorvan::CutPool>);
  static_assert(std::is_same_v<decltype(std::declval<zorvan::CutPool &>().add(nullptr)), int>);
}
