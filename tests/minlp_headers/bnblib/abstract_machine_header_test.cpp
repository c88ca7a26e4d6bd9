// abstract_machine.h compiles on its own; the types later code relies on.
#include "bnblib/abstract_machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

// Each check is a static_assert, so a changed type stops the build and the test body does nothing
// at run time.
TEST(MinlpHeaders, AbstractMachine) {
  using M = bnblib::AbstractMachineGlobalData;
  // The virtual destructor lets a derived machine be deleted through a base pointer.
  static_assert(std::is_polymorphic_v<M> && std::has_virtual_destructor_v<M>);
  static_assert(!std::is_copy_constructible_v<M>);
  // The nested name must be the same type, not a derived one, so both spellings are
  // interchangeable.
  static_assert(std::is_same_v<M::AbstractTimeStampData, bnblib::AbstractTimeStampData>);
  static_assert(std::is_same_v<decltype(std::declval<M &>().run()), std::int32_t>);
  static_assert(std::is_same_v<decltype(M::RunningTaskData::position), std::int64_t>);
  static_assert(std::is_same_v<decltype(M::NotYetAvailableTaskData::earliest_time_stamp), std::int64_t>);
  static_assert(std::is_same_v<decltype(M::GanttTask::start), double>);
  // The call sits inside decltype and is never made; nullptr only has to convert to the parameter
  // type.
  static_assert(std::is_same_v<decltype(std::declval<M &>().get_running_task_position(nullptr)), std::int64_t>);
  // The publishing function reaches the targeted time stamp's data.
  static_assert(std::is_invocable_v<decltype(&M::update_targeted_time_stamp_data), M &, bnblib::AbstractTask *,
                                    std::function<void(bnblib::AbstractTimeStampData &)>>);
}
