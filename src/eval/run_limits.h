// Run-limit tests of every objective-and-constraint evaluation: stop
// requests and time limits of the runs that own a sub-solve, the evaluation
// limit maxfevals and the finiteness of the values.
#pragma once

#include "context/context.h"
#include "context/run_stop.h"

// A clone of a tuner, multistart or multi-algorithm run: its owner's stop
// request and time limit are tested before each of its evaluations.
bool isRunClone(const ZV_context *zc);

// 0 to go on, else the code that ends the evaluation: -500 for a run clone
// without its run record, -504 when the owner asked its sub-solves to stop,
// or the owner's time-limit code (-401 / -411).
int checkStopLimits(ZV_context *zc, const void *runControl);
// -402 (feasible point) or -412 once numFCEvals reached maxfevals where the
// limit applies to this context; otherwise `code`.
int checkMaxFevals(ZV_context *zc, int code);
// -502 when `code` is not negative and f or a value (constraint, or residual
// of a least-squares model) is not finite; otherwise `code`.
int checkFiniteFC(ZV_context *zc, const double *f, const double *values, int code);
