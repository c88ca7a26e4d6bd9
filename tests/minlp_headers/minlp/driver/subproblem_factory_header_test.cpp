// subproblem_factory.h compiles on its own; the types later code relies on.
#include "minlp/driver/subproblem_factory.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, SubproblemFactory) {
  static_assert(std::is_same_v<decltype(&zorvan::build_context),
                               void (*)(ZV_context *&, zorvan::ZorvanTask::DynamicData &, zorvan::SubproblemOptions)>);
  constexpr zorvan::SubproblemOptions node_pass{nullptr, nullptr, -1};
  static_assert(node_pass.copy_presolved == -1);
  static_assert(std::is_same_v<decltype(&zorvan::task_output_callback), int (*)(const char *, void *)>);
}
