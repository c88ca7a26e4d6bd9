// node_results.h compiles on its own.
#include "minlp/classic/node_results.h"

#include <gtest/gtest.h>

#include <type_traits>

// Comparing function pointer types pins each whole signature, so changing a parameter or the
// return type stops the build.
TEST(MinlpHeaders, ClassicNodeResults) {
  static_assert(std::is_same_v<decltype(&NODEpropagateBound), int32_t (*)(MINLPnode *)>);
  static_assert(std::is_same_v<decltype(&NODEstoreRelaxSol), void (*)(const double *, MINLPnode *, double)>);
}
