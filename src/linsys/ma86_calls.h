// The MA86 back end of the barrier systems: controls, the MC68 ordering and
// analysis (two orderings tried with ordering best), factorisation, solve
// and release of its handle.
#pragma once

#include "context/context.h"
#include "linsys/linsys_data.h"

void setMa86Controls(ZV_context *zc, LinsysData *sys);
// The info flag of the analysis. Here and in the factorisation a flag of -1
// (no memory) ends the solve with -503.
int64_t analyseMa86(ZV_context *zc, LinsysData *sys);
void factoriseMa86(ZV_context *zc, LinsysData *sys);
// Solve in place on v; a failed solve is reported with debug 1.
void solveMa86(ZV_context *zc, LinsysData *sys, double *v);
// Frees the handle (nothing when none is held).
void releaseMa86(LinsysData *sys);
