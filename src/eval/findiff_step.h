// Step sizes of the finite differences.
#pragma once

#include <cstdint>

#include "context/context.h"

struct EvalCallback;

// The signed step for variable i at x: forward (forward 1) or central
// (forward 0; direction 1 gives +h, direction 2 gives -h). The relative step
// is findiff_relstepsize, else sqrt(fdRelErrBound / fdCurvFactor) forward and
// fdRelErrBound^0.333333 central; a nonzero per-variable step of cb
// overrides it (cb may be NULL); it is scaled by |x_i| when |x_i| > 1. A
// forward step of a variable that honours its bounds always is turned or
// shortened to keep x_i + h inside [app_xLoOrig, app_xUpOrig].
double fdStepSize(ZV_context *zc, const EvalCallback *cb, int32_t i, const double *x, int direction, int forward);
