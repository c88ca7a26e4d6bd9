// feasibility_jump.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/localsearch/feasibility_jump.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, FeasibilityJump) {
  static_assert(std::is_invocable_v<decltype(&zorvan::run_feasibility_jump), zorvan::LocalSearchResult &,
                                    zorvan::ZorvanTask::DynamicData &, ZV_context *, zorvan::LocalSearchParameters &>);
}
