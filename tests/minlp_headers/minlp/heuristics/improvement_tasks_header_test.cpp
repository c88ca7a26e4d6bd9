// improvement_tasks.h compiles on its own; the types later code relies on.
#include "minlp/heuristics/improvement_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

TEST(MinlpHeaders, ImprovementTasks) {
  static_assert(std::is_same_v<decltype(zorvan::create_improvement_tasks(std::declval<zorvan::ZorvanTask &>(), nullptr)),
                               std::vector<std::unique_ptr<bnblib::AbstractTask>>>);
}
