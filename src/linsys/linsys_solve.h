// Solves with the factored barrier systems for one right-hand side over all
// primal entries and constraint rows, with iterative refinement against the
// stored matrix.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_backend_solve.h"

// KKT storage. rhs (numPrimal + numDual) is overwritten with the solution;
// primalOut gets its primal part, dualOut its constraint part negated.
// condensedRhs, best and work hold numPrimal + numDual values each. mode 1
// (the limited-memory update) reads only the variables of rhs and leaves
// elimRhs alone; such solves may run from several threads on one
// factorisation when each passes its own vectors and privateWork (sized by
// backEndSolveLengths). Without privateWork the back end's work arrays are
// allocated for the call.
void barrierKKTsolve(ZV_context *zc, double *primalOut, double *dualOut, double *rhs, double *condensedRhs,
                     double *best, double *work, int32_t maxRefine, int32_t mode,
                     const BackEndSolveWork *privateWork = nullptr);

// Refinement limit of a KKT pass after the first solve, from the previous
// limit (the caller's maxRefine at first): the back end, the content of the
// storage, linsolver_maxitref and, with PARDISO, doubtful factors or a huge
// iterate.
int32_t kktRefinementLimit(const ZV_context *zc, const LinsysData *kkt, int32_t limit);

// AUG system (its own storage, or the KKT storage when shared): primalOut
// and dualOut solve [primalRhs; consRhs] with both parts as solved. vec,
// saved, best and work hold numPrimal + numDual values each.
void solveaug(ZV_context *zc, double *primalOut, double *dualOut, const double *primalRhs, const double *consRhs,
              double *vec, double *saved, double *best, double *work, int32_t maxRefine);

// r := b - K x over the first n entries, K the stored KKT matrix.
void kktResidual(ZV_context *zc, int32_t n, const double *b, const double *x, double *r);
