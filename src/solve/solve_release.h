// Release routines of the solve driver used when a context is released.
#pragma once

#include "context/context.h"

// Releases the per-solve work of the last solve (the LP engine handle, the
// JSON report and the debug-options document) and closes the CSV statistics
// file and the log file.
void freeSolveWork(ZV_context *zc);
