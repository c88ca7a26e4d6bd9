// Per-item data that the older interface attaches to a loaded problem with
// whole-array setters, and the honour-bounds value a solve uses.
#pragma once

#include "context/context.h"

// Option honorbnds (an illegal value counts as 0) raised to the strongest
// per-variable value (auto < no < initpt < always) into resolvedHonorbnds;
// without per-variable values app_xHonorBnds is filled with it.
void resolveHonorBnds(ZV_context *zc);
