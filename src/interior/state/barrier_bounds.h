// Bounds of the barrier problem and its fixed-variable and bound rows.
#pragma once

#include "context/context.h"

// Fills xLoBarrier, xUpBarrier, cLoBarrier, cUpBarrier, conRow, the fixed
// rows (fixedVar, fixedValue), the bound rows (boundVar, boundSide,
// boundValue) and rowUpperSide. Fixed and bound rows follow the presolved
// bound kinds, the same classification that counted them.
void setupBarrierBounds(ZV_context *zc);
