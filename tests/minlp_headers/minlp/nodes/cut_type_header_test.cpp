// cut_type.h compiles on its own; the types later code relies on.
#include "minlp/nodes/cut_type.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, CutType) {
  static_assert(zorvan::CUT_LAZY_CONSTRAINT == 8 && zorvan::CUT_USER == zorvan::kCutTypeCount - 1);
}
