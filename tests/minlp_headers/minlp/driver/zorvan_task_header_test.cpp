// zorvan_task.h compiles on its own; the types later code relies on.
#include "minlp/driver/zorvan_task.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <utility>

TEST(MinlpHeaders, ZorvanTask) {
  using Z = zorvan::ZorvanTask;
  static_assert(std::is_base_of_v<bnblib::AbstractTask, Z> && std::is_abstract_v<Z>);
  static_assert(std::is_base_of_v<bnblib::TaskDynamicData, Z::DynamicData>);
  static_assert(std::is_base_of_v<bnblib::AbstractTask::AbstractTaskInfo, Z::TaskInfo>);
  static_assert(std::is_same_v<decltype(Z::parameters.cutting_plane_round), std::int64_t>);
  static_assert(std::is_same_v<decltype(Z::TaskInfo::restart_index), std::int64_t>);
  // The engine's get_node (the task-tree node) is hidden by the search node.
  static_assert(std::is_same_v<decltype(std::declval<const Z &>().get_node()), bnblib::AbstractNode *>);
}
