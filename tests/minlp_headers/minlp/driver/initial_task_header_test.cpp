// initial_task.h compiles on its own; the types later code relies on.
#include "minlp/driver/initial_task.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, InitialTask) {
  static_assert(std::is_base_of_v<zorvan::ZorvanTask, zorvan::InitialTask>);
  static_assert(!std::is_abstract_v<zorvan::InitialTask>);
  static_assert(std::is_constructible_v<zorvan::InitialTask, zorvan::MachineGlobalData &>);
}
