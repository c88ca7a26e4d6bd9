// Copies of the LP engine problems a parent holds, for a clone that takes
// over the parent's presolved problem.
#pragma once

#include "context/context.h"

// The clone gets a copy of the Clp model of the parent's lpClpHandle (none
// when the parent has none; a failed copy prints "Not enough memory (LP
// solver)." and raises ZvFatalError{-503}), no multiplier-LP model and no
// CPLEX problem. A parent holding an Xpress problem gives the clone its own
// copy of that problem and its controls (a missing library raises
// ZvFatalError{-501}).
void copyLpEngineProblems(ZV_context *clone, const ZV_context *parent);
