// The road of a mixed-integer solve under the context mutex, as the solve
// road's mixed-integer runner: start point, its evaluation, presolve, the
// AUTO option resolution, then the tuner or the MINLP object's run, and the
// result returned to the caller's arrays.
#pragma once

#include "solve/algorithm_registry.h"
#include "zorvan.h"

namespace zorvan {

// The code of the solve (5 after an already finished solve, -515 when no
// integer solve is pending). Nothing is thrown out of it.
int mip_solve_run(ZV_context *zc, const SolveCallArgs &args);

}  // namespace zorvan
