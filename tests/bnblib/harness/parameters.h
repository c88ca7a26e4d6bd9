// Machine parameters for tests: thread count, batch size, trace prefix and
// time limit.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "bnblib/machine_parameters.h"

namespace bnbtest {

inline bnblib::MachineParameters machine_parameters(std::int64_t threads, std::int64_t batch,
                                                    const std::string &gantt_prefix = "",
                                                    double time_limit = std::numeric_limits<double>::infinity()) {
  bnblib::MachineParameters parameters;
  parameters.number_of_threads = threads;
  parameters.number_of_tasks_per_time_stamp = batch;
  parameters.gantt_prefix = gantt_prefix;
  parameters.time_limit = time_limit;
  return parameters;
}

}  // namespace bnbtest
