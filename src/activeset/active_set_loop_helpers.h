// Small routines of the active-set loop: the check of the linearised rows
// at the EQP step, the acceptance of a trial point, restarts and radii, the
// new-point hook, integer rounding and the exit of the loop.
#pragma once

#include <cstdint>

#include "activeset/active_set_state.h"
#include "context/context.h"

// The rows outside the working set (and not marked in rowViolationSign)
// that r + J normalPlusEqp violates by more than activeTol: flagged in
// eqpRowViolated and counted; the largest violation and the share of the
// direction (J direction) the violated inequalities allow from their values
// at the Cauchy point go to eqpRowViolationMax and eqpRowStepFraction.
int32_t eqpRowViolations(ZV_context *zc, const double *direction, const double *normalPlusEqp,
                         const double *rowsAtCauchy);

// Makes xTrial the iterate and does the penalty and step bookkeeping.
void acceptTrialPoint(ZV_context *zc);
// Restarts the method from the current point: penalty and radii afresh.
void activeSetRestart(ZV_context *zc);
void resetTrustRadii(ZV_context *zc);
// The new-point hook after an accepted step: the host's routine, the iterate
// file and the scaled arrays again. 1 to stop the solve (the routine asked
// to stop, -504, or failed, -500), else 0.
int activeSetNewPoint(ZV_context *zc);

// The largest |d_j| over integer and binary variables; 0 without any.
double maxIntegerStep(const ZV_context *zc, const double *d);
// Clamps x into the bounds and rounds integer and binary variables to the
// nearer integer (a tie to the floor) that the bounds allow; with inPlace 0
// x is left as it is. -1 when a component was changed (or would have been).
int roundToIntegerPoint(int inPlace, int32_t n, const int32_t *types, const double *lo, const double *up,
                        double *x);

// Every exit of the loop: the solve is over.
void misqpRestoreIncumbent(ZV_context *zc);
