// Copies of the LP engine problems a parent holds, for a clone that takes
// over the parent's presolved problem.
#pragma once

#include "context/context.h"

// The clone gets no CPLEX problem and a Clp model only through the binding's
// model copy (none while the binding keeps no models). A parent holding an
// Xpress problem needs the Xpress library in the clone: without an LP engine
// binding that library cannot be loaded, which is reported and raised as
// ZvFatalError{-501}.
void copyLpEngineProblems(ZV_context *clone, const ZV_context *parent);
