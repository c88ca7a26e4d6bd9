/*
 * Sums one table of cut counters into another, record by record.
 */
#include "minlp/driver/cut_statistics.h"

#include <cstddef>
#include <initializer_list>

namespace zorvan {

void add_cut_statistics(const CutStatisticsTable &from, CutStatisticsTable &to) {
  using C = CutStatistics;
  for (std::size_t k = 0; k < from.size(); ++k) {
    // Member pointers let one loop add the integer counters; a counter absent from this list would
    // not be summed.
    for (std::int64_t C::*count : {&C::RootGenerated, &C::RootAdded, &C::RootCarried, &C::RootActive,
                                   &C::RootActiveEnd, &C::TreeGenerated, &C::TreeAdded, &C::TreeCarried,
                                   &C::TreeActive})
      to[k].*count += from[k].*count;
    to[k].SeparationTime += from[k].SeparationTime;
  }
}

}  // namespace zorvan
