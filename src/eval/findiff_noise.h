// The noise of the host's objective values and the error of forward-difference
// gradients: the noise estimate that sets the finite-difference steps, and
// the termination test that accepts a point whose remaining optimality error
// the gradient error explains.
#pragma once

#include <cstdint>

#include "context/context.h"

// Switches recording on when the option gradopt is forward or user_forward
// and findiff_terminate is errest, and makes the record arrays (the
// Lagrangian values and steps per callback only for gradopt forward).
void setUpFinDiffRecording(ZV_context *zc);

// Estimates the relative noise of the objective from a table of values along
// a fixed random direction from x and stores it in fdRelErrBound (and, for
// findiff_estnoise withcurv, a curvature factor in fdCurvFactor). Returns 1
// when the noise was found (or the objective is not general), -1 when the
// last table was rejected as too wide, else 0; least-squares models are left
// untouched (0). *evalsUsed: the evaluations, counted once per point.
int estimateRelErrorBound(ZV_context *zc, const double *x, int32_t *evalsUsed);

// The finite-difference stop is being prepared: the solve records the
// forward-difference values (fdRecord) and gradients are not exact.
bool fdErrorEstimationActive(const ZV_context *zc);

// The algorithms' bookkeeping after an accepted step: fdStallSteps counts
// iterations whose every step component satisfies |d_j| < (1 + |x_j|) tol
// with tol = max(1e-10, xtol), fdStallObj those whose objective change
// satisfies |df| < (1 + |f|) max(1e-10, ftol) at feasible iterates (objFlat
// tells whether it does, given the floored tolerance); both stay 0 while
// the estimation is not active.
double fdStallStepTol(const ZV_context *zc);
double fdStallObjTol(const ZV_context *zc);
void countFDStalls(ZV_context *zc, bool stepsSmall, bool objFlat);

// After a rejected step: estimates the noise again at app_x once 10
// iterations have passed since the last estimate, when findiff_estnoise is
// on and the estimate is above machine precision (or findiff_estnoise is
// withcurv).
void reestimateNoiseAfterRejection(ZV_context *zc);

// Clears the bounds and the stall counters when an algorithm run starts.
void startFDErrorRun(ZV_context *zc);

// 1 when the solve may stop as optimal: the largest error bound E of the
// forward-difference gradient satisfies E >= optTol / 2, and the Lagrangian
// gradient norm g satisfies optErr <= g <= optTol / 2 + E. The bounds are
// computed once per algorithm run, when a stall counter stands at exactly
// two stalled iterations.
int terminateOnFDError(ZV_context *zc, double optTol, double optErr);

// Per-variable error bounds of the forward-difference Lagrangian gradient at
// (x, lambda) into fdErrBounds: 0 on success (fdErrBoundsReady set), else 1
// or the code of a failed evaluation (recording is then switched off).
int computeFDErrorBounds(ZV_context *zc, const double *x, const double *lambda);

// Variable i's part of the bounds, lagBase holding each callback's Lagrangian
// at x; x is perturbed and restored, values is work space. 0 after adding to
// fdErrBounds[i], 1 when a consistency test fails, or a failed evaluation's code.
int fdErrorBoundVar(ZV_context *zc, double *x, const double *lambda, const double *lagBase, int32_t i,
                    int32_t numCallbacks, double *values);
