// Whether a multiplier that a postsolve step would hand to a bound or a row
// side can belong to it at the solution: the side must be the one the
// multiplier's sign points to (minimising: negative at a lower side,
// positive at an upper one; reversed when maximising) and the value must
// lie at it.
#pragma once

#include "context/context.h"

// value at bound within kActiveSideTol of the bound's scale, or so near
// that the multiplier's share of the complementarity error is below that.
bool valueAtSide(double value, double bound, double multiplier);

// The side of [lo, up] (infinite in the sense of bndrange) that the sign of
// the multiplier names holds the value; a zero multiplier fits anywhere.
bool multiplierFitsSides(const ZV_context *zc, double value, double lo, double up, double multiplier);
