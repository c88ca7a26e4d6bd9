// The start of a crossover run of the active-set method from the
// interior-point solution: the first working set guessed from distances and
// multipliers, the first LP radius from the distances to everything left
// out, and the set-up that hands both to the main loop.
#pragma once

#include "context/context.h"

// Fills wsRow (1-based places), wsVar (-1 at lower, 1 at upper, -2 fixed)
// and the four counts of the block from the point x, the row values and the
// presolved multipliers; never more than n entries.
void crossoverActiveSet(ZV_context *zc);

// The first radius: 0.9 of the smallest distance (rows scaled by their
// absolute row sums) of a row or bound outside the working set, within
// [1e-10, 1e12], and at least 1.2 times the block's step norm.
double crossoverInitialRadius(ZV_context *zc);

// The crossover part of the set-up: saves the iterate, builds the working
// set and the radii and decides whether the first iteration skips the LP.
// False when the crossover ends here (solveState 5, crossoverFailed set).
bool startCrossoverRun(ZV_context *zc);
