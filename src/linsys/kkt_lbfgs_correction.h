// The L-BFGS correction of the barrier KKT solves: the KKT matrix is
// factored with theta I in its Hessian block, and the low-rank correction
// turns its solutions into those with the L-BFGS Hessian B.
#pragma once

#include "context/context.h"

// After a KKT factorisation under hessopt lbfgs: prepares the correction by
// mode-1 KKT solves (no refinement), one per stored pair column.
void barrierLmKktUpdate(ZV_context *zc);

// x (numPrimal + numDual entries, the uncorrected KKT solution) becomes the
// solution with B in the Hessian block. Nothing unless hessopt is lbfgs and
// the correction is sized for the KKT system.
void barrierLmKktCorrect(ZV_context *zc, double *x);

// theta of the pair store under hessopt lbfgs (1 when none is sized).
double lbfgsScaling(ZV_context *zc);
