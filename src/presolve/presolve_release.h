// Release and copy of the presolve records a context holds. Each routine
// accepts a context without them.
#pragma once

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/presolve_linear_terms.h"

// Frees the presolve data with its operation stack; NULL does nothing (the
// caller resets its pointer).
void freePresolveData(ZV_context *zc, PresolveData *data);

// Gives the destination a copy of the source's presolve data (nothing when
// the source has none): counts, operation stack and recordOps, with a clear
// error record. The stack keeps room for min(2 (n + m), 1000) more entries
// of the destination's sizes.
void copyPresolveData(ZV_context *destination, ZV_context *source);

// Frees the arrays that the presolved-problem set-up adds to the presolved
// block beside the problem's own arrays: maps, twin positions, grouped
// Hessian and residual Jacobian, presolved attributes and removal marks.
void freePresolvedSetUp(ZV_context *zc);
