// dichotomic_rounding_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/dichotomic_rounding_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, DichotomicRoundingTask) {
  using T = zorvan::DichotomicRoundingTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
}
