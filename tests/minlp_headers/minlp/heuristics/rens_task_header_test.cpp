// rens_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/rens_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, RensTask) {
  using T = zorvan::RensTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
}
