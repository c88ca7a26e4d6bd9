// Release of the presolve records a context holds. Each routine accepts a
// context without them.
#pragma once

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/problem/presolve_linear_terms.h"

// Frees the arrays that the presolved-problem set-up adds to the presolved
// block beside the problem's own arrays: maps, twin positions, grouped
// Hessian and residual Jacobian, presolved attributes, removal marks and the
// bound-use marks.
void freePresolvedSetUp(ZV_context *zc);
