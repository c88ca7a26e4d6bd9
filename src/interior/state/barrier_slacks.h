// Slacks tied to the constraint values: the barrier residual and slack
// targets of a point, slack resets and shifts, trial points and the bound
// tests of trial points.
#pragma once

#include <cstdint>

#include "context/context.h"

// Objective and constraints at a barrier point, then fBarOut and residOut as
// formfcFromValues forms them. 0 when usable (also after an undefined value
// or an evaluation limit; an undefined value leaves evalDefined clear and
// makes the variables well inside their bounds honour them), 1 when the
// evaluation failed otherwise.
int formfc(ZV_context *zc, const double *point, double *fBarOut, double *residOut);
// The same from the objective value f and the presolved constraint values c.
void formfcFromValues(ZV_context *zc, double mu, double f, const double *c, const double *point, double *fBarOut,
                      double *residOut);

// Moves the slacks of point onto their targets q (slackResetVec) or away
// from the boundary when the merit function does not get worse; fBar,
// resid and the residual sums follow.
void resetSlacks(ZV_context *zc, double mu, double *point, double *fBar, double *resid, const double *q, int resetDown);

// mode 1 slacks, 2 multipliers, 3 both: the slacks of trial (current times
// 1 + step) and the multipliers lambda + dualStep pushed into the interior,
// into trial and multOut.
void shiftSlacks(ZV_context *zc, double *trial, const double *step, const double *dualStep, double *multOut,
                 const double *current, int mode);

// point += step on the variables; slacks s (1 + step), raised to slackFloor
// when clamp is set.
void buildTrialPoint(ZV_context *zc, int clamp, int32_t numVars, int32_t numPrimal, const double *step, double *point);

// Bound tests: variables j < nPre (not fixed) strictly more than margin
// inside [lo, up], variables nPre .. nEnd - 1 positive.
void checkBoundInteriority(ZV_context *zc, int32_t nPre, int32_t nEnd, const double *x, const double *lo,
                           const double *up, const int32_t *kinds, int32_t *allStrict, int32_t *allStrict2,
                           double margin);
void checkStrictFeasibility(ZV_context *zc, const double *x, const double *xLo, const double *xUp, const double *c,
                            const double *cLo, const double *cUp, int32_t feasMode, int32_t *feasible,
                            int32_t *varsInterior, double marginVars, double marginCons);

// out (coneDim) = the cone map applied to x; nothing without cones.
void coneMapApply(ZV_context *zc, const double *x, double *out);
