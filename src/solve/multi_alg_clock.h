// The clock and time limit of a multi-algorithm run, as the run and the
// evaluations of its sub-solves see them.
#pragma once

#include "context/context.h"

// Wall slot of the owner's TimerBlock that times a multi-algorithm run.
constexpr int TIMER_SLOT_MULTIALG = 33;

// Elapsed wall time of the run, its limit min(maxtime, ma_maxtime_real), and
// whether the limit is reached.
double multiAlgElapsed(const ZV_context *parent);
double multiAlgTimeLimitOf(const ZV_context *parent);
bool multiAlgTimeReached(const ZV_context *parent);
// Time limit of the multi-algorithm run owned by `parent`: 0, or -401 / -411
// after setting parent->runStopRequested.
int multiAlgTimeLimit(ZV_context *parent);
// The code of a multi-algorithm run at its time limit: -401 once a slot
// found a feasible point, else -411.
int multiAlgTimeLimitCode(const ZV_context *parent);
