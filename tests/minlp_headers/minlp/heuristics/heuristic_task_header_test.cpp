// heuristic_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/heuristic_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, HeuristicTask) {
  using H = zorvan::HeuristicTask;
  static_assert(std::is_base_of_v<zorvan::ZorvanTask, H> && std::is_abstract_v<H>);
}
