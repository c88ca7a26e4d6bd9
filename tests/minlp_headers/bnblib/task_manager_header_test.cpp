// task_manager.h compiles on its own; the types later code relies on.
#include "bnblib/task_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>

// Every check is a static_assert, so a mismatch stops the build and the body does nothing at run
// time.
TEST(MinlpHeaders, TaskManager) {
  using T = bnblib::AbstractMachineTaskManager;
  static_assert(std::is_abstract_v<T> && std::has_virtual_destructor_v<T>);
  // declval yields an lvalue without constructing T, which is abstract; the popped task must come
  // back as an owning pointer.
  static_assert(std::is_same_v<decltype(std::declval<T &>().pop_task()), std::unique_ptr<bnblib::AbstractTask>>);
  static_assert(std::is_same_v<decltype(&bnblib::ranks_below),
                               bool (*)(const bnblib::AbstractTask::TaskNode &, const bnblib::AbstractTask::TaskNode &)>);
}
