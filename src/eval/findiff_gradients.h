// Finite-difference first derivatives of the evaluation callbacks whose
// gradient option is forward (2) or central (3): the objective-gradient and
// Jacobian entries each callback declared (residual-Jacobian entries for a
// least-squares model) are formed from extra evaluations of its function
// routine and added to the output arrays, which already hold the other
// contributions. Everything is in application space.
#pragma once

#include <cstdint>

#include "context/context.h"

#include "eval/findiff_best_point.h"

struct EvalCallback;


// The pass over all callbacks in list order: 0, or -1 when a callback's pass
// failed (returnCode holds the code, solveState is 5). While recording is on,
// x and the constraint multipliers are saved for the error bounds. With k > 1
// callbacks differenced the evaluation count grows by the number of points,
// not by k times that. best may be NULL; runControl is not used.
int finDiffGradients(ZV_context *zc, const double *x, double *objGrad, double *jac, FdBestPoint *best,
                     const void *runControl);

// The older-interface gradient evaluation: the host gradient routines
// (callbackForGA), then the pass above, then for a least-squares model the
// objective gradient J^T r from the residual Jacobian and the residuals r at
// x that the caller evaluated before. 0 on success, -1 on failure.
int callbackForGAFinDiff(ZV_context *zc, const double *x, const double *residuals, double *objGrad, double *jac,
                         FdBestPoint *best);

// One callback's differences: 1 on success, 0 on failure.
int computeFinDiffGACallback(ZV_context *zc, EvalCallback *cb, const double *x, double *objGrad, double *jac,
                             FdBestPoint *best);
