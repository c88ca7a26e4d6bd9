// The termination test of the active-set method.
#pragma once

#include "context/context.h"

// Pass `pass` of the test at the end of an iteration: sets returnCode and,
// when the run is over, solveState 5.
void activeSetCheckTermination(ZV_context *zc, int pass);
