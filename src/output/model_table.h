// Two diagnostics of the application model through the message function: a
// fixed-width table of the variables and of the objective and constraints
// with their terms, and the two lines naming the largest constraint and bound
// violations of a point.
#pragma once

#include "context/context.h"

void printModelTable(ZV_context *zc);

// x holds app_n values, c holds app_m values.
void printFeasibilityReport(ZV_context *zc, const double *x, const double *c);
