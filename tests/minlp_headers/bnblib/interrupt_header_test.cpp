// interrupt.h compiles on its own; the types later code relies on.
#include "bnblib/interrupt.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, Interrupt) {
  static_assert(std::is_same_v<decltype(&bnblib::is_interrupted), bool (*)()>);
  static_assert(std::is_same_v<decltype(&bnblib::on_interrupt), void (*)(int)>);
}
