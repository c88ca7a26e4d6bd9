// The working set of an active-set iteration: the one-sided rows and the
// variable bounds the EQP step keeps at their bounds, read from the LP basis
// (or from the linearised rows of an SQP QP step), its Jacobian triplets, and
// the residual-based estimate with which an LP problem is warm started.
#pragma once

#include <cstdint>

#include "activeset/active_set_state.h"
#include "context/context.h"

// Working set from the LP solution in the block (step lpStep, basis
// lpBasis) for the LP box of `radius`; fills wsRow, wsVar, the marks, the
// box states, rowValuesLp, the counts and the working-set Jacobian.
void activeSetFromLpSolution(ZV_context *zc, double radius);

// Working set and LP statuses from the row values and the distances of the
// current point to its bounds (within 1e-4 is active); the number of
// non-basic statuses set.
int32_t estimateActiveSetFromResiduals(ZV_context *zc);
