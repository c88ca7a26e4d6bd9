/*
 * Sets up the data of one time stamp, returns the finished ids from a sorted copy and filters what
 * enters the optimal pool.
 */
#include "multistart/time_stamp_data.h"

#include <algorithm>

#include "multistart/machine_global_data.h"

namespace zorvan {
namespace multistart {

TimeStampData::TimeStampData(MachineGlobalData &machine)
    : bnblib::AbstractTimeStampData(machine),
      optimal_pool_(machine),
      population_(machine.context_, 0.0, max_rejections_of(machine.context_)) {}

std::vector<std::int64_t> TimeStampData::finished_solves_by_id() const {
  std::vector<std::int64_t> ids = finished_solves_;
  std::sort(ids.begin(), ids.end());
  return ids;
}

void TimeStampData::offer_optimal_solution(const std::shared_ptr<Solution> &solution) {
  // The pointer is tested before its return code, so a null solution is ignored too.
  if (solution && solution->return_code == 0) optimal_pool_.insert(solution);
}

}  // namespace multistart
}  // namespace zorvan
