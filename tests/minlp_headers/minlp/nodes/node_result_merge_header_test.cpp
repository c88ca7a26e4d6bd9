// node_result_merge.h compiles on its own.
#include "minlp/nodes/node_result_merge.h"

#include <gtest/gtest.h>

#include <type_traits>

// Fixes the exact signature of merge_node_results at compile time; turning a reference parameter
// into a value, for example, stops the build.
TEST(MinlpHeaders, NodeResultMerge) {
  static_assert(std::is_same_v<decltype(&zorvan::merge_node_results),
                               void (*)(zorvan::NodeTaskDynamicData &, const std::shared_ptr<zorvan::NodeNLPBB> &,
                                        zorvan::Counter, zorvan::TimeStampData &)>);
}
