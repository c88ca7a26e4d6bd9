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

}  // namespace multistart
}  // namespace zorvan
