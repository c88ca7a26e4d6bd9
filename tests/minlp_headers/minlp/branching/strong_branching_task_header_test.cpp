// strong_branching_task.h compiles on its own; both tasks are concrete solver tasks.
#include "minlp/branching/strong_branching_task.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

// Settled entirely by the compiler; no task is constructed.
TEST(MinlpHeaders, StrongBranchingTask) {
  // A new pure virtual function in the base stops the build here until this task overrides it.
  static_assert(std::is_base_of_v<zorvan::ZorvanTask, zorvan::StrongBranchingTask> &&
                !std::is_abstract_v<zorvan::StrongBranchingTask>);
  static_assert(std::is_base_of_v<zorvan::ZorvanTask, zorvan::StrongBranchingEvaluationTask> &&
                !std::is_abstract_v<zorvan::StrongBranchingEvaluationTask>);
  // The member has to be accessible from outside the class for decltype to name it.
  static_assert(std::is_same_v<decltype(zorvan::StrongBranchingTask::results_),
                               std::vector<zorvan::StrongBranchingResult>>);
}
