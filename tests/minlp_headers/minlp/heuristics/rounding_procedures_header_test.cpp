// rounding_procedures.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/rounding_procedures.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

TEST(MinlpHeaders, RoundingProcedures) {
  static_assert(std::is_same_v<decltype(&zorvan::round_point), std::vector<double> (*)(ZV_context *, const double *)>);
}
