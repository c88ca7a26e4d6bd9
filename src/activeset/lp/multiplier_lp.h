// The final multiplier LP of the active-set method.
#pragma once

#include "context/context.h"

// Recomputes the row and bound multipliers at the current point by an LP:
// the least violation of stationarity, multipliers of rows and bounds far
// from active weighted by their distance. Only an optimal LP replaces the
// multipliers (rows, then bounds) and the bound sides of wsVar.
void solveMultiplierLp(ZV_context *zc);
