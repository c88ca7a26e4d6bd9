// Release of the work memory of a solve.
#pragma once

#include "context/context.h"

// Everything a solve leaves behind, for the release of a context: the
// algorithm work (releaseAlgorithmWork), the interior-point block and its
// linear systems, the JSON report, the debug-options
// document, the start-point copy and the saved bound multipliers, and the
// CSV statistics file and the log file are closed.
void freeSolveWork(ZV_context *zc);
// The work of the last solve's algorithms, before a solve on the same
// context: the linear systems and the active-set work.
void releaseAlgorithmWork(ZV_context *zc);
// The linear systems of the interior-point method (after every barrier run).
void freeLinearSolvers(ZV_context *zc);
// The active-set and SQP work, with the LP engine handles.
void freeActiveSetWork(ZV_context *zc);
