// Column counts of the barrier Hessian pattern.
#pragma once

#include "context/context.h"

// hessColCount and the 64-bit hessColStart (first 0) over all numPrimal
// columns: the presolved Hessian (the full upper triangle for dense
// quasi-Newton updates), one diagonal per variable that lacks it, the
// complementarity pairs outside the pattern, one diagonal per slack and
// cone column.
void buildBarrierHessianPattern(ZV_context *zc);
