// diver.h compiles on its own; the types later code relies on.
#include "minlp/branching/diver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

// Pins the diver hierarchy partly at build time and partly at run time: the base-class checks go
// through a loop, the rest are static_asserts.
TEST(MinlpHeaders, Diver) {
  static_assert(std::is_abstract_v<zorvan::AbstractDiver>);
  // A false entry here is a failed expectation, not a build error, and EXPECT_TRUE carries on to
  // the remaining entries.
  for (bool derived : {std::is_base_of_v<zorvan::AbstractDiver, zorvan::GuidedDiver>,
                       std::is_base_of_v<zorvan::AbstractDiver, zorvan::VectorlengthDiver>,
                       std::is_base_of_v<zorvan::AbstractDiver, zorvan::CoefficientDiver>,
                       std::is_base_of_v<zorvan::AbstractDiver, zorvan::LineSearchDiver>})
    EXPECT_TRUE(derived);
  static_assert(std::is_same_v<decltype(zorvan::VectorlengthDiver::column_lengths_), std::vector<std::int64_t>>);
  static_assert(std::is_same_v<decltype(zorvan::CoefficientDiver::up_locks_), std::vector<double>>);
}
