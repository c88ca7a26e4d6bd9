// Bound tests of a loaded problem: infeasible bounds, the bound kind
// (BoundKind, boundKindOf) of each variable and constraint, and the counts
// derived from them. The older loader runs them once; the solve entry of the
// ZV_ interface before each solve.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/problem/classify.h"

// The first variable whose lower bound exceeds its upper bound: prints the
// four lines and returns -205; else 0.
int checkInfeasibleVarBounds(ZV_context *zc);

// In the mixed-integer form (mipForm non-zero) the bounds of integer and
// binary variables are first rounded inwards and mistyped binaries become
// integers (and integers with bounds 0 and 1 binaries), with warnings. Then
// -205 for the first variable, else -204 for the first constraint, whose
// lower bound exceeds its upper bound; else 0.
int checkInfeasibleBounds(ZV_context *zc, int mipForm);

// The kinds of the n variables into xKinds and of the m constraints into
// cKinds, against option bndrange.
void classifyBounds(ZV_context *zc, int n, int m, const double *xLo, const double *xUp, const double *cLo,
                    const double *cUp, int32_t *cKinds, int32_t *xKinds);

// Constraints of kind BOUND_RANGE, and the Jacobian entries in such
// constraints (counted only when there are any).
void countRangedConsJacobian(ZV_context *zc, int m, const int32_t *cKinds, int64_t nnzJ, const int32_t *jacVars,
                             const int32_t *jacCons, int32_t *nRanged, int64_t *nnzRanged);

// Entries of cType equal to 1 (linear constraints).
int countLinearCons(ZV_context *zc, int m, const int32_t *cType);
