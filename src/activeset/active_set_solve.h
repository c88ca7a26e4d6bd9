// The active-set method as the algorithm registry runs it.
#pragma once

#include "context/context.h"

// Runs the method on the presolved, scaled problem; leaves returnCode,
// solveState 5 and, unless a limit ended the run early, the final iterate
// in the presolved arrays. `mode` is unused.
void activeSetRun(ZV_context *zc, int mode);
