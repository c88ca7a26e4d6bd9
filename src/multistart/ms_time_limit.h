// The multistart's time limit as its sub-solves see it.
#pragma once

#include "context/context.h"

// For a multistart run owned by `owner` (the parent of an older-multistart
// clone, the root context of a multistart clone): 0 while the run may go
// on, else -401 or -411 after setting owner->runStopRequested.
int msCheckTimeLimit(ZV_context *owner);
