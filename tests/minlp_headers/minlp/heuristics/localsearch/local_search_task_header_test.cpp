// local_search_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/local_search_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, LocalSearchTask) {
  using T = zorvan::LocalSearchTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
  static_assert(std::is_constructible_v<T, zorvan::ZorvanTask &, const zorvan::LocalSearchParameters &>);
}
