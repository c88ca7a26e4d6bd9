// The start basis of a crossover's first LP.
#pragma once

#include "context/context.h"

// Fills lpBasis (columns, then rows) from the working set of the block and,
// when the set leaves too few columns non-basic, from the Lagrangian
// gradient at the presolved point; the column bounds of the LP must be set.
void buildLpStartBasis(ZV_context *zc);
