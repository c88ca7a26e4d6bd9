// machine_task_manager.h compiles on its own; the types later code relies on.
#include "minlp/driver/machine_task_manager.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, MachineTaskManager) {
  using Q = zorvan::MachineTaskManager;
  static_assert(std::is_base_of_v<bnblib::AbstractMachineTaskManager, Q> && !std::is_abstract_v<Q>);
}
