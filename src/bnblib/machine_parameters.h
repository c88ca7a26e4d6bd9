// Construction parameters of a machine. The machine copies the first four;
// the branch-and-bound driver fills all six.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace bnblib {

struct MachineParameters {
  // Batch size: tasks taken from the task manager when a time stamp becomes
  // current; at least 1.
  std::int64_t number_of_tasks_per_time_stamp = 8;
  // Seconds after the machine's construction at which it stops.
  double time_limit = std::numeric_limits<double>::infinity();
  // Workers; exactly 1 selects the single-thread rules.
  std::int64_t number_of_threads = 1;
  // Path prefix of the trace files; empty records no trace.
  std::string gantt_prefix;
  // Left at 1; nothing reads it.
  std::int64_t reserved = 1;
  // Thread count of the multistart of every sub-solve (ms_numthreads).
  std::int64_t sub_solve_ms_threads = 1;
};

}  // namespace bnblib
