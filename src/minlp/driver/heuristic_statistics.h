// Calls, successes and time of each primal heuristic, summed over the run
// for the "Heuristics statistics (calls / successes / time)" table.
#pragma once

#include <array>
#include <cstdint>

namespace zorvan {

struct HeuristicStatistics {
  double time = 0.0;  // seconds
  std::int64_t calls = 0;
  std::int64_t successes = 0;
};

// The index of a heuristic's record.
enum HeuristicIndex : int {
  HEURISTIC_FEASIBILITY_PUMP = 0,
  HEURISTIC_MPEC = 1,
  HEURISTIC_MISQP = 2,
  HEURISTIC_ROUNDING = 3,
  HEURISTIC_FRACTIONAL_DIVING = 4,
  HEURISTIC_VECTORLENGTH_DIVING = 5,
  HEURISTIC_COEFFICIENT_DIVING = 6,
  HEURISTIC_GUIDED_DIVING = 7,
  HEURISTIC_LINE_SEARCH_DIVING = 8,
  HEURISTIC_RENS = 9,
  HEURISTIC_RINS = 10,
  HEURISTIC_LOCAL_BRANCHING = 11,
  HEURISTIC_MUTATION = 12,
  HEURISTIC_CROSSOVER = 13,
  HEURISTIC_LOCAL_SEARCH = 14,
};

constexpr int kHeuristicCount = 15;

using HeuristicStatisticsTable = std::array<HeuristicStatistics, kHeuristicCount>;

}  // namespace zorvan
