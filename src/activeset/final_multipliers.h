// The end-of-iteration driver of the active-set termination test: repeats
// the test while the multipliers can still be improved, restores the saved
// iterate after an error code, books a stationary start point and decides
// the outcome of a failed crossover run.
#pragma once

#include "context/context.h"

// Leaves returnCode and solveState as the test and the repairs set them.
void computeFinalMultipliers(ZV_context *zc);

// Moves the method to the saved iterate: restored, evaluated there, the
// presolved point copied into x and its objective into savedObjective.
void restoreActiveSetSavedIterate(ZV_context *zc);

// The end of a failed crossover, once: a node of the mixed-integer search
// that found itself feasible keeps its point with -102; otherwise the saved
// interior-point iterate and code come back. Sets crossoverFailed.
void crossoverExit(ZV_context *zc, ActiveSetState &as);
