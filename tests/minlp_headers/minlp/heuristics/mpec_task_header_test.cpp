// mpec_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/mpec_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, MpecTask) {
  using T = zorvan::MpecTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
}
