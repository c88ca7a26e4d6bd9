// Return to the point the line search saved before a watchdog step.
#pragma once

#include "context/context.h"

// Copies the watchdog store back into the iterate (x, objGrad, the
// Hessian-product array, stepDir, lambda, conResid, dualStep and the saved
// scalars); then directStepOk = 1 and stepScale = 1.
void restoreWatchdogPoint(ZV_context *zc);
