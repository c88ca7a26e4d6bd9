// solver.h and solver_services.h compile on their own.
#include "minlp/classic/solver.h"
#include "minlp/classic/solver_services.h"

#include <gtest/gtest.h>

#include <type_traits>

// Build-time guards on the classic solver: the struct must stay copyable as raw bytes, so a
// std::string or std::vector member would stop the build.
TEST(MinlpHeaders, ClassicSolver) {
  static_assert(std::is_trivially_copyable_v<MINLPsolver>);
  static_assert(kMipMaxSolvesWithIncumbent == -405 && kMipMaxSolvesNoIncumbent == -415);
  static_assert(std::is_same_v<decltype(&MINLPupdateContextStats), int32_t (*)(MINLPsolver *, MINLPnode *)>);
}
