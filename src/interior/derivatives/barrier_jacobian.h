// Pattern of the barrier Jacobian.
#pragma once

#include "context/context.h"

// Fills jacRow and jacCol (slack columns last, the bound-row variable
// entries just before them), the entry count of every primal column
// (jacColCount) and the 64-bit column starts (jacColStart, first 0).
void buildBarrierJacobian(ZV_context *zc);
