// Termination test of the barrier iteration: optimality, infeasibility,
// unboundedness, limits, small steps and stagnation.
#pragma once

#include "context/context.h"

// Sets algDone for a normal stop or a negative lastRC; the iteration looks
// at both after the call.
int barrierCheckTermination(ZV_context *zc);
