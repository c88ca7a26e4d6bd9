// The mixed-integer solve of the task-based branch and bound as the solve
// road's runner: the start point evaluated, the machine built and run, the
// outcome turned into a return code and the best solution installed. It
// prints nothing of its own and does not presolve the model.
#pragma once

#include "solve/algorithm_registry.h"
#include "zorvan.h"

namespace zorvan {

// 0, -200, -401, -404, -406, -411, -416, -503, -504 or -600.
int run_branch_and_bound(ZV_context *zc, const SolveCallArgs &args);

}  // namespace zorvan
