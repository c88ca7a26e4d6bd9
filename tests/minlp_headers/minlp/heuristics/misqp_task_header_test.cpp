// misqp_task.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/misqp_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

TEST(MinlpHeaders, MisqpTask) {
  using T = zorvan::MisqpTask;
  static_assert(std::is_base_of_v<zorvan::HeuristicTask, T> && !std::is_abstract_v<T>);
  static_assert(std::is_constructible_v<T, zorvan::ZorvanTask &, std::shared_ptr<bnblib::AbstractNode>, zorvan::Counter, ZV_context *>);
}
