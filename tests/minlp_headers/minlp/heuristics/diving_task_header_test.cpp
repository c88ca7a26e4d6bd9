// diving_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/diving_task.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, DivingTask) {
  using T = zorvan::DivingTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
  static_assert(std::is_same_v<decltype(T::kind_), std::int32_t>);
}
