// cut_order.h compiles on its own; the types later code relies on.
#include "minlp/driver/cut_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

TEST(MinlpHeaders, CutOrder) {
  static_assert(std::is_same_v<zorvan::CutSet::key_compare, zorvan::CutOrder>);
  static_assert(std::is_same_v<zorvan::CutSet::value_type, std::shared_ptr<const zorvan::Cut>>);
}
