// Bound tests of a loaded problem: infeasible bounds, the bound kind of each
// variable and constraint, and the counts derived from them. The older
// loader runs them once; the solve entry of the ZV_ interface before each
// solve.
#pragma once

#include <cstdint>

#include "context/context.h"

// Bound kinds (app_xBoundKind, app_cBoundKind).
enum BoundKind : int32_t {
  BOUND_FREE = 0,
  BOUND_LOWER = 1,
  BOUND_UPPER = 2,
  BOUND_RANGE = 3,
  BOUND_EQUAL = 4,
};

// A lower bound counts above -range, an upper bound below range; two equal
// within the relative tolerance 2^-51 make BOUND_EQUAL.
BoundKind boundKind(double lower, double upper, double range);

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
