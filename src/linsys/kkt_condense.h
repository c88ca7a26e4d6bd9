// Right-hand sides of the barrier systems condensed to the form in use
// (slacks and eliminated rows folded into the kept rows), and condensed
// solutions expanded back to all primal entries and constraint rows.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_data.h"

// KKT system (KKT or AUG content in the KKT storage). rhs and out hold
// numPrimal + numDual entries. mode 1 reads only the variables of rhs and
// leaves elimRhs alone.
void condenseKktRhs(ZV_context *zc, const double *rhs, double *out, int32_t mode);
// solution (condensed, dim entries) grows in place to numPrimal + numDual
// entries; rhsCopy is the right-hand side before condensing (not read in
// mode 1); primalWork holds numSlacks + coneDim values.
void expandKktSolution(ZV_context *zc, double *primalWork, const double *rhsCopy, double *solution, int32_t mode);

// AUG system in its own storage: out := condensed [primalRhs; consRhs].
void condenseAugRhs(ZV_context *zc, const double *primalRhs, const double *consRhs, double *out);
// solution (condensed) into primalOut (numPrimal) and dualOut (numDual);
// primalRhs is the right-hand side's primal part. solution is overwritten.
void expandAugSolution(ZV_context *zc, double *solution, const double *primalRhs, double *primalOut,
                       double *dualOut);

// Whether a system of this form condenses: at least one slack or cone slack.
bool condensesSlacks(const ZV_context *zc);
