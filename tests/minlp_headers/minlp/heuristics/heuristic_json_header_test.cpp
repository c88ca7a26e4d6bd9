// heuristic_json.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/heuristic_json.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, HeuristicJson) {
  static_assert(std::is_same_v<decltype(&zorvan::heuristic_json_runs), cJSON *(*)(ZV_context *, const char *)>);
}
