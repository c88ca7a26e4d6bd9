// New-point handling of the barrier iteration: the iterate mapped to the
// application problem, the host's new-point routine and the iterate file.
#pragma once

#include "context/context.h"

// Fills the application arrays from the iterate, calls the new-point routine
// (a negative answer leaves solveState 5 and returnCode -504 for a stop,
// -500 otherwise), writes the iterate file for newpoint saveone or saveall,
// then scales the problem again. solveState 6 on return; returns false.
bool barrierNewPoint(ZV_context *zc);
