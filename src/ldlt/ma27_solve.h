// MA27 solve: forward pass with the unit triangular factor, then the block
// diagonal inverse and the transposed factor, on the factors left by MA27BD.
#pragma once

#include <cstdint>

#include "ldlt/ma27_controls.h"

// Solves A x = b in place in RHS. W (MAXFRT values) and IW1 (NSTEPS values)
// are private work arrays, so several threads may solve with one
// factorisation at the same time.
void MA27CD(const int64_t *N, const double *A, const int64_t *LA, const int64_t *IW,
            const int64_t *LIW, double *W, const int64_t *MAXFRT, double *RHS, int64_t *IW1,
            const int64_t *NSTEPS, const int64_t *ICNTL, int64_t *INFO);

namespace ma27 {

// Forward pass over the nblocks block records starting at iw[1]; records the
// position of each record in iw1 and returns the number of factor values read.
int64_t ma27ForwardSolve(int64_t nblocks, const double *a, const int64_t *iw, double *w,
                         double *rhs, int64_t *iw1, const int64_t *icntl);

// Backward pass over the same blocks in reverse order, reading a backward
// from position end.
void ma27BackSolve(int64_t nblocks, const double *a, int64_t end, const int64_t *iw, double *w,
                   double *rhs, const int64_t *iw1, const int64_t *icntl);

}  // namespace ma27
