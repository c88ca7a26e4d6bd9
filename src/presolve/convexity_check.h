// The convexity check of the quadratic objective and constraints.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when the quadratic parts are proved convex (it may set *convexKnown);
// any other value means not proved. Until the convexity detection of the
// quadratic parts exists nothing is proved: the answer is always 0.
int checkConvexity(ZV_context *zc, int mode, int32_t *convexKnown);
