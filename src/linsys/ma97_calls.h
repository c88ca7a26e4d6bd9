// The MA97 back end of the barrier systems: controls, analysis (two
// orderings tried with ordering best), factorisation, outcome, solve and
// release of its handles.
#pragma once

#include "context/context.h"
#include "linsys/linsys_data.h"

void setMa97Controls(ZV_context *zc, LinsysData *sys);
// The info flag of the analysis. Here and in the factorisation a flag of
// -16 (no memory) ends the solve with -503.
int64_t analyseMa97(ZV_context *zc, LinsysData *sys);
void factoriseMa97(ZV_context *zc, LinsysData *sys);
// Solve in place on v; a local information record, so that several threads
// may solve on one factorisation. A failed solve is reported with debug 1.
void solveMa97(ZV_context *zc, LinsysData *sys, double *v);
// Frees both handles (nothing when none is held).
void releaseMa97(LinsysData *sys);
