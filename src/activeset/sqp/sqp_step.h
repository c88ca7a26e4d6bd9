// The SQP variant of the active-set iteration: the choice of an SQP
// iteration, its set-up (Hessian at the iterate, the QP's base Hessian), the
// QP step inside the LP layer with its fall-back to the LP step, the EQP
// correction's gating, and the trial phase's SQP fallbacks (the EQP drop and
// the backtracking along the QP step).
#pragma once

#include <cstdint>
#include <vector>

#include "activeset/active_set_state.h"
#include "activeset/sqp/qp_subproblem.h"
#include "context/context.h"

// Iteration head: SQP iteration (sqpIteration, sqpQpStep 1) after an
// accepted step; otherwise an SLQP one, sqpFallback set after an SQP one.
void decideSqpIteration(ZV_context *zc, ActiveSetState &as);
// Set-up of an SQP iteration after an accepted step: the Hessian model at x
// and the QP's base copy of it. 1 when the Hessian evaluation failed.
int sqpSetUp(ZV_context *zc, ActiveSetState &as);
// The base copy (sqp.hessFirst/Second/Values) of the method's Hessian model.
void captureSqpBaseHessian(ZV_context *zc);

// The QP of the iteration in the LP's arrays: copies of the column bounds
// (the step columns within [-1000, 1000] in the feasibility phase) and the
// Hessian triplets (none there, nor for L-BFGS); data points into them.
struct SqpQpProblem {
  std::vector<double> lo, up;
  std::vector<int32_t> first, second;
  std::vector<double> values;
  QpSubproblemData data;
};
void buildSqpQpProblem(ZV_context *zc, SqpQpProblem &p);

// The QP step of the LP layer: true when it stands. A QP whose model slope
// is not negative, or whose nested solve found no solution (code -500 or
// below), gives way to the LP of the iteration, solved in the same call.
bool solveSqpQpStep(ZV_context *zc);

// A QP model (quadratic objective, linear rows, exact Hessian) whose
// objective passes objrange on the feasible part of the ray along the QP
// step (lpStep) from the feasible iterate: the problem is unbounded.
bool sqpStepRayPassesObjrange(ZV_context *zc, ActiveSetState &as);

// The EQP correction of an SQP iteration is solved only after a
// convexified QP on a working set without degenerate rows.
bool sqpEqpWanted(const ActiveSetState &as);
// Drops the EQP correction: no EQP part in the step.
void sqpDropEqpCorrection(ZV_context *zc, ActiveSetState &as);

// Slope of the penalty model along the QP step (lpStep) at the current
// penalty parameter.
double qpStepSlope(ZV_context *zc, const ActiveSetState &as);

// Trial phase: the merit values the backtracking works from (first trial
// of the iteration: the slope along the QP step too).
void sqpRecordTrialMerits(ZV_context *zc, ActiveSetState &as);
// A rejected SQP trial tried without its EQP part: true when a new trial
// point is set.
bool sqpRetryWithoutEqp(ZV_context *zc, ActiveSetState &as);
// A rejected SQP trial backtracked along the QP step, with the prediction
// of the shorter step: SQP_BACKTRACK_NONE when it does not apply, _TRIAL
// with a new trial point, _ABANDONED when the prediction abandons the SQP
// step, _FATAL when a product failed.
enum SqpBacktrackOutcome { SQP_BACKTRACK_NONE, SQP_BACKTRACK_TRIAL, SQP_BACKTRACK_ABANDONED, SQP_BACKTRACK_FATAL };
SqpBacktrackOutcome sqpBacktrack(ZV_context *zc, ActiveSetState &as);

// The predicted reduction of the step (in an SQP iteration of the QP step
// itself until the backtracking shortened it). 1 when a product failed.
int predictTrialStep(ZV_context *zc, ActiveSetState &as);
// A negative prediction abandons the SQP step: the penalty of the iteration
// start is restored and the iteration starts again as an SLQP one.
bool sqpStepAbandoned(ZV_context *zc, ActiveSetState &as);
