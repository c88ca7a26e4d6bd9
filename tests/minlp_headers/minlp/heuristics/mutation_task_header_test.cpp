// mutation_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/mutation_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, MutationTask) {
  using T = zorvan::MutationTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
}
