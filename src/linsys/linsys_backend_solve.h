// One in-place solve with the factors of a barrier system on its back end,
// and the residual against the stored matrix.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_data.h"

// Work arrays of one MA27 or MA57 solve. A caller that solves from several
// threads on one factorisation gives each thread its own, sized by
// backEndSolveLengths before the parallel region.
struct BackEndSolveWork {
  double *reals;
  int64_t realsLen;
  int64_t *ints;
  int64_t intsLen;
};
void backEndSolveLengths(const ZV_context *zc, LinsysId id, int64_t *reals, int64_t *ints);

// Solves in place on v (dim entries); non-finite results become 0. A host
// callback failure ends the solve (linsolverCallbackFatal). tag names the
// system in the MA57 debug line ("KKT" or "AUG").
void backEndSolve(ZV_context *zc, LinsysId id, int32_t linsysID, const BackEndSolveWork &work, double *v,
                  bool augLine);

// r := b - A x for the stored upper triangle of the system (n = dim).
void systemResidual(const LinsysData *sys, const double *b, const double *x, double *r);
