// The tuner's clock and time limit, as the run and the evaluations of its
// sub-solves see them.
#pragma once

#include "context/context.h"

// Elapsed real time of the run (wall slot 37), its limit min(maxtime,
// tuner_maxtime_real), and whether the limit is reached.
double tunerElapsed(const ZV_context *parent);
double tunerTimeLimitOf(const ZV_context *parent);
bool tunerTimeReached(const ZV_context *parent);

// For a tuner run owned by `parent`: 0 while the run may go on, else -401
// (a feasible point exists) or -411 after setting parent->runStopRequested.
int tunerCheckTimeLimit(ZV_context *parent);
