// heuristic_scheduling.h compiles on its own; the types later code relies on.
#include "minlp/nodes/heuristic_scheduling.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, HeuristicScheduling) {
  static_assert(std::is_same_v<decltype(&zorvan::schedule_heuristics), void (*)(zorvan::ZorvanTask &, zorvan::ZorvanTask::DynamicData &, ZV_context *, const std::shared_ptr<zorvan::Solution> &, bool)>);
}
