// node_subproblem.h compiles on its own; the output callback fits the
// context's output routine.
#include "minlp/classic/node_subproblem.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, ClassicNodeSubproblem) {
  static_assert(std::is_convertible_v<decltype(&NODEsubOutput), ZvPutsRoutine>);
  static_assert(kNodeSmallRootSize == 3000);
}
