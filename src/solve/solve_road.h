// The road of a continuous solve before any algorithm runs: bound sanity,
// the start point and its evaluation, the early exits and presolve, then
// the hand-over to one runner (ZVL_solve); and its restart (ZVL_restart).
#pragma once

#include <algorithm>
#include <cstdint>

#include "context/context.h"
#include "solve/algorithm_registry.h"

// 1 when no bound is beyond bndrange on its wrong side (lower >= bndrange,
// upper <= -bndrange) and the complementarity pairs fit their bounds; else 0
// with returnCode -514 (variables, pairs) or -513 (constraints).
int checkBoundRange(ZV_context *zc, double *xLo, const double *xUp, const double *cLo, const double *cUp);

// 1 when the solve ends at the current point: fstopval reached at a
// feasible point (code 0), the evaluation limit maxfevals (-402 feasible,
// -412 infeasible) or the time limit (as checkTimeLimit); solveState is then
// 5. With report, the EXIT lines are printed.
int checkEarlyExit(ZV_context *zc, bool report = true);

// The time limit min(maxtime, maxtime_real) of the solve in progress,
// measured from its start. checkTimeLimit: 1 once it is reached, with -401 (feasible point) or
// -411 and solveState 5; with report, the EXIT line is printed.
bool timeLimitReached(const ZV_context *zc);
int checkTimeLimit(ZV_context *zc, bool report = true);

// The set-up every solve run shares: honorbnds resolved, the finite-difference
// noise estimate reset, the cone variables' bound signs fixed, threads and
// the BLAS layer set up.
void setUpSolveRun(ZV_context *zc);

// The error measures of the current application point: absFeasError, the
// tolerance absFeasTol and pointIsFeasible (feasErrorScale fixed on first use).
void measureCurrentPoint(ZV_context *zc, bool evaluated);

// The derivative check of a solve when derivcheck is on (or its warning
// when it cannot run), and the stop that derivcheck_terminate 2 asks for:
// 0 to go on, -523 (failed) or -524 with their EXIT lines.
int runDerivativeCheck(ZV_context *zc);
// ZVL_solve after its context check, with the context mutex held by the
// caller for the whole solve. The new interface's entry starts the solve
// timers itself (timersStarted); the older interface's solve starts them here.
int solveLoadedProblem(ZV_context *zc, const SolveCallArgs &args, bool timersStarted);

// Copies count values into a caller's output array; nothing when it is NULL
// or the context's own array (the new interface solves into app_x, app_l).
inline void copyResult(const double *from, int64_t count, double *to) {
  if (to != nullptr && to != from) std::copy(from, from + count, to);
}
