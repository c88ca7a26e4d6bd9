// Line search of the barrier iteration: trial points along the step in hand,
// judged by the merit function, with second-order correction, small-step
// acceptance, watchdog and the normal-step retry of CG steps.
#pragma once

#include "context/context.h"

// Accepts the step (stepState 12, stepResult 1) or gives up; a negative
// value ends the run.
int barrierLineSearch(ZV_context *zc);
