// abstract_task.h compiles on its own; the types later code relies on.
#include "bnblib/abstract_task.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Compile-time checks only: declval stands for a task without constructing one, which the abstract
// class would not allow.
TEST(MinlpHeaders, AbstractTask) {
  using A = bnblib::AbstractTask;
  static_assert(std::is_abstract_v<A> && std::has_virtual_destructor_v<A>);
  static_assert(!std::is_copy_constructible_v<A>);
  static_assert(std::is_same_v<decltype(A::TaskNode::id), std::int64_t>);
  static_assert(std::is_same_v<decltype(A::TaskNode::position), std::int64_t>);
  static_assert(std::is_same_v<decltype(std::declval<const A &>().get_duration()), std::int64_t>);
  // The exact match demands a return by value; a const reference to the vector would fail here.
  // The const object also requires a const method.
  static_assert(std::is_same_v<decltype(std::declval<const A &>().get_priority()), std::vector<double>>);
  static_assert(std::is_same_v<decltype(bnblib::get_string_id(std::declval<const A::TaskNode &>())), std::string>);
  static_assert(std::has_virtual_destructor_v<A::AbstractTaskInfo>);
}
