// array_copies.h compiles on its own; the types later code relies on.
#include "minlp/driver/array_copies.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

TEST(MinlpHeaders, ArrayCopies) {
  static_assert(std::is_same_v<decltype(zorvan::copy_variable_vector(nullptr, nullptr)), std::unique_ptr<double[]>>);
}
