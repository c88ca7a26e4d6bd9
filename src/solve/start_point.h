// Start points: made from the bounds and a seeded random draw, read from the
// initial-point file, moved into (or strictly inside) the bounds, and
// perturbed with a constraint-consensus move toward feasibility.
#pragma once

#include "context/context.h"

// Mode 1 or 3 keeps the trial value where the bounds allow, mode 2 places
// the value near a single bound. fromScratch draws a new point, otherwise
// x is perturbed; force treats every algorithm like the interior-point ones.
void initialPointInBounds(ZV_context *zc, int32_t *randomState, int fromScratch, int force, int mode,
                          const double *lo, const double *up, double *x);
int presolvedStartPoint(ZV_context *zc, double *x);
int readInitialPointFile(ZV_context *zc);
void projectIntoBounds(ZV_context *zc, int force, double *x);
// Returns the number of variables moved.
int shiftStartPointFromBounds(ZV_context *zc, int32_t n, double *x, const double *lo, const double *up);
// -1 when nothing was done, else the code of the last evaluation (0 success).
int consensusFeasibilityMove(ZV_context *zc, const double *x, double *out);
int perturbPoint(ZV_context *zc, int randomise, double *x, double *work);
int perturbAndKeepBetter(ZV_context *zc, double *x);
