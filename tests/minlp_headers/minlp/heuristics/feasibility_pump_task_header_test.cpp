// feasibility_pump_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/feasibility_pump_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, FeasibilityPumpTask) {
  using T = zorvan::FeasibilityPumpTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
  static_assert(std::is_base_of_v<zorvan::ZorvanTask::DynamicData, T::DynamicData>);
}
