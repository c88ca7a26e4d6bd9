// Diverging iterates: the sign of an unbounded problem that an iteration
// whose steps grow slowly meets long before its objective passes objrange.
#pragma once

#include "context/context.h"

// The application point has a variable that went, on a side without a
// finite bound, beyond any value the iterates of a bounded problem take and
// far beyond every finite bound of the model. The caller adds that the
// objective still improves.
bool iterateRunsAway(const ZV_context *zc);
