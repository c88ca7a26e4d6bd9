#include "minlp/driver/time_stamp_data.h"

#include <cstddef>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"

namespace zorvan {

namespace {

// The worst value, or the host's cutoff when it lies inside the objective range.
double initial_cutoff(const ZV_context *zc) {
  const SolverOptions &options = zc->options;
  return options.objrange > options.mip_cutoff ? options.mip_cutoff : worst_value(zc);
}

}  // namespace

TimeStampData::TimeStampData(MachineGlobalData &machine)
    : bnblib::AbstractTimeStampData(machine),
      cutoff(initial_cutoff(machine.context_)),
      pseudo_costs(static_cast<std::size_t>(machine.context_->app_n)) {}

}  // namespace zorvan
