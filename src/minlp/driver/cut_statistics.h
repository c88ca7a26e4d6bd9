// The counters of one cut family: made (Generated), selected into a node's
// list (Added), present in a solved sub-problem (Carried), of those with a
// multiplier above 0.01 (Active); Root counts at the root only, Tree at every
// node. RootActiveEnd counts the root's final cut set.
#pragma once

#include <array>
#include <cstdint>

#include "minlp/nodes/cut_type.h"

namespace zorvan {

struct CutStatistics {
  std::int64_t RootGenerated = 0;
  std::int64_t RootAdded = 0;
  std::int64_t RootCarried = 0;
  std::int64_t RootActive = 0;
  std::int64_t RootActiveEnd = 0;
  std::int64_t TreeGenerated = 0;
  std::int64_t TreeAdded = 0;
  std::int64_t TreeCarried = 0;
  std::int64_t TreeActive = 0;
  double SeparationTime = 0.0;  // seconds
};

// One record per CutType, by its value.
using CutStatisticsTable = std::array<CutStatistics, kCutTypeCount>;

// Adds every counter and the time of each record of from to the record of
// the same type in to.
void add_cut_statistics(const CutStatisticsTable &from, CutStatisticsTable &to);

}  // namespace zorvan
