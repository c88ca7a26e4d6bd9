// The parallel multistart: the built-in runner of ms_enable 1.
#pragma once

#include "context/context.h"
#include "solve/algorithm_registry.h"

// Solves the user's model from many start points on the task engine and
// leaves the best solution in zc (solveState 5). Returns -504 after a stop
// request (interrupt, host routine), else the code of the best optimal
// solution, else of the best solution; without a solution -411 when the
// run's clock reached maxtime, else -1; -600 after an error of a task. A
// task out of memory ends the call with ZvFatalError -503.
int multistartSolveRun(ZV_context *zc, const SolveCallArgs &args);
