// The termination test of the active-set method.
#pragma once

#include "context/context.h"

// Pass `pass` of the test at the end of an iteration (and once at the start
// point): sets returnCode and, when the run is over, solveState 5.
void activeSetCheckTermination(ZV_context *zc, int pass);

// The test the loop and the final-multiplier step run: the one above unless
// another is installed (tests that set the code by hand install their own;
// NULL restores the built-in one). Returns the routine it replaces.
using ActiveSetTerminationTest = void (*)(ZV_context *zc, int pass);
ActiveSetTerminationTest installActiveSetTermination(ActiveSetTerminationTest test);
void runActiveSetTermination(ZV_context *zc, int pass);
