// The MKL PARDISO back end of the barrier systems: controls, the sorted
// pattern with its row permutation, the value reordering after assembly,
// analysis, factorisation, its outcome and the solve.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_data.h"

// iparm[3] of an inexact solve for the given tolerance.
int64_t pardisoInexactControl(double tol);
// Handle, parameters and phase of a system about to be analysed.
void setPardisoControls(ZV_context *zc, LinsysData *sys, LinsysId id);
// Sorts the columns of every row ascending; rowPerm[p] is the assembly-order
// index (within the row) of the value stored at p.
void sortPardisoRows(LinsysData *sys);
// Moves the assembled values of every row into column order; with a
// positive floor, the diagonals of the first floorRows rows whose magnitude
// is below it become the floor.
void reorderPardisoValues(LinsysData *sys, int32_t floorRows, double floor);

// Phase 11 (with the ordering retry, or the two trials of ordering best);
// a remaining error goes to pardisoErrorCheck.
void analysePardiso(ZV_context *zc, LinsysId id);
// Phase 22 (nothing in inexact mode); the KKT system takes the pivot
// perturbation from the diagonal floor first. Errors -4 and -7 return.
void factorisePardiso(ZV_context *zc, LinsysId id);
// Rank deficiency or pivot trouble of the last factorisation.
bool pardisoTrouble(const ZV_context *zc, LinsysId id);
// Negative pivots of the last factorisation (iparm[22]).
int64_t pardisoNegEig(const LinsysData *sys);
// Solve in place on v (phase 33, or 23 in inexact mode).
void solvePardiso(ZV_context *zc, LinsysId id, double *v);
