// What one Feasibility Jump run reports.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvan {

struct LocalSearchResult {
  // Objective of the point found, set only when its solution record is feasible.
  double objectiveValue = DBL_MAX;
  // Of the point's solution record; -1.0 once the search ended without one.
  double feasibilityError = DBL_MAX;
  // All variables at the first point that satisfies every row; empty when none.
  std::vector<double> solution;
  std::int64_t numberOfIterations = -1;  // the step at which the search stopped
  std::int64_t totalEffort = 0;
  std::string terminationReason = "The solve was not started.";
  std::int32_t initialNumberViolated = 0;
  std::int32_t finalNumberViolated = 0;
  double time = 0.0;  // seconds
};

}  // namespace zorvan
