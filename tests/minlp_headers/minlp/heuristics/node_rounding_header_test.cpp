// node_rounding.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/node_rounding.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, NodeRounding) {
  static_assert(std::is_same_v<decltype(&zorvan::run_node_rounding), void (*)(zorvan::ZorvanTask &, zorvan::ZorvanTask::DynamicData &, ZV_context *, std::shared_ptr<zorvan::Solution> &, zorvan::Counter &, zorvan::Counter &, double &)>);
}
