// bfs_task_manager.h compiles on its own; the types later code relies on.
#include "bnblib/bfs_task_manager.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, BfsTaskManager) {
  static_assert(std::is_base_of_v<bnblib::AbstractMachineTaskManager, bnblib::BfsMachineTaskManager>);
  static_assert(!std::is_abstract_v<bnblib::BfsMachineTaskManager>);
}
