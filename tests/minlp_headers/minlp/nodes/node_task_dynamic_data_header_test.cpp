// node_task_dynamic_data.h compiles on its own; the types later code relies on.
#include "minlp/nodes/node_task_dynamic_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinlpHeaders, NodeTaskDynamicData) {
  using D = zorvan::NodeTaskDynamicData;
  static_assert(std::is_base_of_v<zorvan::ZorvanTask::DynamicData, D>);
  static_assert(std::is_same_v<decltype(D::convexity_flag), std::int32_t>);
  static_assert(std::is_same_v<decltype(D::created_tasks), std::int64_t>);
}
