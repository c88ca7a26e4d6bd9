// node_task.h compiles on its own; the types later code relies on.
#include "minlp/nodes/node_task.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>

TEST(MinlpHeaders, NodeTask) {
  using T = zorvan::NodeTask;
  static_assert(std::is_base_of_v<zorvan::ZorvanTask, T> && !std::is_abstract_v<T>);
  static_assert(std::is_constructible_v<T, zorvan::ZorvanTask &, std::shared_ptr<zorvan::NodeNLPBB>, zorvan::Counter,
                                        const double *, zorvan::Counter>);
  static_assert(std::is_same_v<decltype(T::multi_start_solve_id_), std::int64_t>);
}
