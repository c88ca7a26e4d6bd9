// Progress monitor of the barrier iteration (kkt and filter variants) and
// the two barrier-parameter signals of the optimality check.
#pragma once

#include "context/context.h"

// Updates globStall, globStallCount, stallEpisodes and the kkt history or
// the filter for the current iterate.
void barrierProgressMonitor(ZV_context *zc);

// Decides bs->subproblemSolved; yMax is the largest |y| of the iteration
// candidate after its bound correction (0 when there are no rows).
void decideSubproblemSolved(ZV_context *zc, double yMax);

// Decides bs->muUpdateAllowed for a run that has not ended (including the
// rule of the initial-point phase).
void decideMuUpdateAllowed(ZV_context *zc);

// Inequality or bound slacks, or cones, in the barrier problem.
bool barrierHasSlacksOrCones(const ZV_context *zc);
// Largest |c_i| of the barrier constraint residual (0 without rows).
double barrierConResidMax(const ZV_context *zc);

// The optimality scale Omega of the sub-problem tolerance.
double subproblemOptScale(ZV_context *zc, double yMax);
