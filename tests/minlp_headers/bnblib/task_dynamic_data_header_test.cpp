// task_dynamic_data.h compiles on its own; the types later code relies on.
#include "bnblib/task_dynamic_data.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, TaskDynamicData) {
  static_assert(std::has_virtual_destructor_v<bnblib::TaskDynamicData>);
  static_assert(std::is_same_v<decltype(bnblib::TaskDynamicData::time_stamp_data), bnblib::AbstractTimeStampData *>);
}
