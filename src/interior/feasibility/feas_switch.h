// Switch of a stalled barrier run into the feasibility problem (every
// constraint penalised, only a proximal objective) and back to the main
// problem; both go through a restart of the run (kinds 4 and 5).
#pragma once

#include "context/context.h"
#include "interior/state/barrier_state.h"

// Whether the run switches now (state 12, switching enabled, no watchdog step).
bool testSwitchToFeasProblem(ZV_context *zc);
// Saves the iterate and options and requests the restart of kind 4.
void switchToFeasProblem(ZV_context *zc);
// Initial point of the feasibility run (barrierInit, restart of kind 4).
void restorePointForFeasProblem(ZV_context *zc);
// Barrier parameter of the feasibility run from the residual at its start.
void muFromInfeasibility(ZV_context *zc);
// The switch residual: the rows of the main problem with the penalty
// relaxation taken out of the penalised rows.
void updateSwitchResid(ZV_context *zc, const double *conResid, const double *x);
// Norm of the switch residual linearised along the accepted step.
void linearizedSwitchResid(ZV_context *zc, const double *step);
// Whether the switched problem has reduced the infeasibility enough.
bool testSwitchBack(ZV_context *zc);
// Saves the iterate and requests the return (restart of kind 5).
void switchBackFromFeasProblem(ZV_context *zc);
// Initial point of the run after the return (barrierInit, restart of kind 5).
void restorePointAfterFeasProblem(ZV_context *zc);
// The layout of the run's iterate, kept with a point saved in it.
BarrierLayoutSnapshot barrierLayoutOf(const BarrierState *bs);
// Puts back the options of the main problem when a solve ended switched, and
// releases the saved points and the proximal arrays (per-solve clean-up).
void releaseFeasSwitchWork(ZV_context *zc);
