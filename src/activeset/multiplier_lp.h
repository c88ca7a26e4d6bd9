// The final multiplier LP of the active-set method.
#pragma once

#include "context/context.h"

// Improves the row and bound multipliers at the current point by an LP.
void solveMultiplierLp(ZV_context *zc);
