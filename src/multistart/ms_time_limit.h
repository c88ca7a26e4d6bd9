// The multistart's clock and time limit as the run and its sub-solves see
// them.
#pragma once

#include "context/context.h"

// Wall slot of the TimerBlock that times a multistart run.
constexpr int TIMER_SLOT_MULTISTART = 1;

// Seconds on owner's multistart clock; 0 without a timer block.
double msElapsed(const ZV_context *owner);
// Whether owner's multistart clock reached min(maxtime, ms_maxtime_real).
bool msTimeReached(const ZV_context *owner);

// For a multistart run owned by `owner` (the parent of an older-multistart
// clone, the context that runs the multistart of a multistart clone): 0
// while the run may go on, else -401 (the run found a feasible point) or
// -411 after setting owner->runStopRequested.
int msCheckTimeLimit(ZV_context *owner);
