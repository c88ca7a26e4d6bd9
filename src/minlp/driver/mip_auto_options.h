// The MIP options left at AUTO turned into values (written into the options'
// own slots), the checks of the chosen method against the model, and the
// cut settings derived from them.
#pragma once

#include "zorvan.h"

// Once per mixed-integer solve (unless tuner is 1), after presolve.
void MINLPresolveAutoOptions(ZV_context *zc, int linear, int convex);
