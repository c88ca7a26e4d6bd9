// The task-based branch and bound (mip_method 1): the machine's parameters,
// its run, the return code of the outcome, the best solution written into the
// context and the method's own report.
#pragma once

#include <cstdint>

#include "options/solver_options.h"
#include "zorvan.h"

namespace zorvan {

// Workers and tasks per time stamp of the machine (one per worker), the
// multistart threads of every sub-solve and the count the opening line
// shows.
struct MachineThreads {
  std::int64_t workers = 1;
  std::int64_t tasks_per_time_stamp = 1;
  std::int64_t sub_solve_ms_threads = 1;
  std::int64_t shown = 1;
};

// The thread choice for options o on a machine with processors processors.
MachineThreads choose_machine_threads(const SolverOptions &o, int processors);

// 0, -200, -300, -301, -401, -404, -406, -411, -416, -503, -504 or -600.
int solve_nlpbb(ZV_context *zc);

}  // namespace zorvan
