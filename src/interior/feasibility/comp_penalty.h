// The penalty of the complementarity pairs in the barrier problem. The pair
// measures keep the penalty that the product test raises (mpecPenalty) and
// the coupling of the Hessian terms; the barrier objective and gradient use
// compPenalty. These two routines keep both the same.
#pragma once

#include "context/context.h"

// At barrier set-up: the measures' penalty state starts from compPenalty,
// with the reference optimality error at compProductCap and its floor at
// compProductFloor, no stall and no previous product sum.
void startCompConsPenalty(ZV_context *zc);

// After an accepted step outside the switched problem: the measures get the
// errors of the iterate (complementarity error, constraint and bound
// violation, optimality error), the product test runs on x and compPenalty
// takes the penalty it leaves.
void raiseCompConsPenalty(ZV_context *zc, const double *x);

// The Hessian coupling of the pairs is 1 while the switched problem runs
// (its objective carries the bare products), else the penalty.
void syncCompConsCoupling(ZV_context *zc);
