// Creation and release of contexts.
#pragma once

#include "context/context.h"

// Allocates and initialises a context; NULL (and -503 in *rc) when memory is short.
ZV_context *newContext(ZvPutsRoutine puts, void *userParams, int *rc);

// Releases everything the context owns and the context itself.
void releaseContext(ZV_context *zc);
