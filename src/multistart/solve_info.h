// One row of the multistart's solve table: how the solve started and what
// it returned. Its task writes the row (all but done_) before it publishes
// the solve's id; the machine reads it after the publication.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "minlp/driver/solution.h"
#include "multistart/initial_point_strategy.h"

namespace zorvan {
namespace multistart {

struct MultiStartSolveInfo {
  bool done_ = false;  // reported by the progress display
  std::int32_t thread_ = 0;
  std::int32_t return_code_ = 0;
  InitialPointStrategy strategy_ = InitialPointStrategy::SOLVER_START_POINT;
  std::vector<double> start_point_;  // the random start point; zeros for the other strategies
  std::int32_t rejected_points_ = 0;
  std::shared_ptr<Solution> final_solution_;          // "MSF"; empty after a model error
  std::shared_ptr<Solution> best_feasible_solution_;  // "MSB"; likewise
  double real_time_ = 0.0;                             // seconds
};

}  // namespace multistart
}  // namespace zorvan
