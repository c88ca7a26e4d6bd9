// Weak Wolfe variant of the barrier line search (unconstrained models).
#pragma once

#include "context/context.h"

// Same contract as lineSearchBacktrack; -1 also when the gradient at a
// trial could not be evaluated.
int lineSearchWeakWolfe(ZV_context *zc);
