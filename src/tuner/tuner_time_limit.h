// The tuner's time limit as its sub-solves see it.
#pragma once

#include "context/context.h"

// For a tuner run owned by `parent`: 0 while the run may go on, else -401
// (a feasible point exists) or -411 after setting parent->runStopRequested.
int tunerCheckTimeLimit(ZV_context *parent);
