// solution_files.h compiles on its own; the types later code relies on.
#include "minlp/driver/solution_files.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

TEST(MinlpHeaders, SolutionFiles) {
  static_assert(std::is_base_of_v<std::runtime_error, zorvan::SolutionFileError>);
  static_assert(std::is_base_of_v<zorvan::SolutionFileError, zorvan::UnopenedSolutionFile>);
}
