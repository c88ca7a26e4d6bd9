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

// stepNorm and stepNormInf of the step, and in MISQP mode maxIntegerStep.
void measureStepNorms(ZV_context *zc, ActiveSetState &as);
// The largest |d_j| over integer and binary variables; 0 without any.
double maxIntegerStep(const ZV_context *zc, const double *d);
// Clamps x into the bounds and rounds integer and binary variables to the
// nearer integer (a tie to the floor) that the bounds allow; with inPlace 0
// x is left as it is. -1 when a component was changed (or would have been).
int roundToIntegerPoint(int inPlace, int32_t n, const int32_t *types, const double *lo, const double *up,
                        double *x);

// MISQP mode. The start point as first best point (an incumbent when its
// feasibility error is within feastol); storeBestIncumbent keeps the
// application point (x, c) with objective f when it is feasible and strictly
// better, and publishes the incumbent to the context.
void misqpStartIncumbent(ZV_context *zc, ActiveSetState &as, double feasError);
void storeBestIncumbent(double f, ZV_context *zc, const double *x, const double *c);
// Every exit of the loop: in MISQP mode with an incumbent the saved best
// point comes back and the code is mapped (-410 to -400, -412 to -402,
// -411 to -401, -201 to -101, -202 to -102, infeasible and no-progress codes
// to -403); always the debug files are closed and the solve is over.
void misqpRestoreIncumbent(ZV_context *zc);
// f is worse than reference by more than share (|f| + 1), in the direction
// of the objective goal; the limit codes at an incumbent (-410 to -400,
// -412 to -402, -411 to -401, others unchanged).
bool misqpWorseThan(const ZV_context *zc, double f, double reference, double share);
int32_t misqpLimitCode(int32_t code);
// The loop's MISQP steps: the rounded start point offered as incumbent
// (false when mip_terminate 1 ends the run there with -404); the incumbent
// and log line after an iteration (solveState 5 and -404 at the first
// incumbent under mip_terminate 1); and the restart the termination test
// asked for (restarted): the best point becomes the pending trial, the
// radii start afresh. True when that trial is set.
bool misqpStartRun(ZV_context *zc, ActiveSetState &as);
void misqpIterationEnd(ZV_context *zc, ActiveSetState &as);
bool misqpRestartFromIncumbent(ZV_context *zc, ActiveSetState &as);
// The MISQP branches of the termination test for the code it decided, at
// the application objective f: the code to keep (0 when the run goes on,
// with solveState 1 and restarted for a restart from the best point).
int32_t misqpTerminationCode(ZV_context *zc, ActiveSetState &as, int32_t code, double f, bool feasible);
// The MISQP log line after an accepted step (mip_outlevel on).
void printActiveSetIterLine(ZV_context *zc);
// Scales the packed BFGS/SR1 matrix (n(n+1)/2 values) so that its largest
// entry is at most cap / n; 1 when it did, 0 otherwise (other hessopt too).
int capQuasiNewtonMatrix(double cap, const ZV_context *zc, int32_t n, double *h);
