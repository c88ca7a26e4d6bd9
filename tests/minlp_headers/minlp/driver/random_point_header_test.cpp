// random_point.h compiles on its own; the types later code relies on.
#include "minlp/driver/random_point.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <type_traits>

TEST(MinlpHeaders, RandomPoint) {
  static_assert(std::is_invocable_r_v<std::unique_ptr<double[]>, decltype(&zorvan::generate_random_point), ZV_context *,
                                      const double *, std::mt19937_64 &>);
}
