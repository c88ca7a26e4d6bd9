// task_factories.h compiles on its own; the types later code relies on.
#include "minlp/driver/task_factories.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, TaskFactories) {
  constexpr zorvan::TaskFactories none;
  static_assert(none.node_task == nullptr && none.local_search_parameters == nullptr);
}
