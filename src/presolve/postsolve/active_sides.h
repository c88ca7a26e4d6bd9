// Whether a multiplier that a postsolve step would hand to a bound or a row
// side can belong to it at the solution: the side must be the one the
// multiplier's sign points to (minimising: negative at a lower side,
// positive at an upper one; reversed when maximising) and the value must
// lie at it.
#pragma once

#include "context/context.h"

// value at bound: the distance, weighted by the multiplier when that is
// below 1, within kActiveSideTol of the bound's scale or within a few of
// the final optimality error of the solve (absOptError).
bool valueAtSide(const ZV_context *zc, double value, double bound, double multiplier);

// The side of [lo, up] (infinite in the sense of bndrange) that the sign of
// the multiplier names holds the value; a zero multiplier fits anywhere.
bool multiplierFitsSides(const ZV_context *zc, double value, double lo, double up, double multiplier);
