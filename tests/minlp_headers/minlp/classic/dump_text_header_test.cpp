// dump_text.h compiles on its own.
#include "minlp/classic/dump_text.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, ClassicDumpText) {
  static_assert(std::is_same_v<decltype(&dumpObjectiveGoal), void (*)(FILE *, int32_t)>);
}
