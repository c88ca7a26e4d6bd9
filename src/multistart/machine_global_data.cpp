// Construction of the multistart machine and its factories.
#include "multistart/machine_global_data.h"

#include <algorithm>
#include <cstddef>

#include "bnblib/bfs_task_manager.h"
#include "minlp/driver/random_point.h"

namespace zorvan {
namespace multistart {

MachineGlobalData::MachineGlobalData(ZV_context *context, const bnblib::MachineParameters &parameters)
    : bnblib::AbstractMachineGlobalData(parameters),
      parameters_(parameters),
      context_(context),
      solve_infos_(static_cast<std::size_t>(std::max<Counter>(get_ms_maxsolves(context), 0))) {}

MachineGlobalData::~MachineGlobalData() = default;

std::unique_ptr<bnblib::AbstractMachineTaskManager> MachineGlobalData::create_task_manager() {
  return std::make_unique<bnblib::BfsMachineTaskManager>(*this);
}

std::unique_ptr<bnblib::AbstractTimeStampData> MachineGlobalData::create_time_stamp_data() {
  return std::make_unique<TimeStampData>(*this);
}

}  // namespace multistart
}  // namespace zorvan
