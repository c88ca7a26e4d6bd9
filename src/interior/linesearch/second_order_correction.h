// Second-order correction of a rejected trial of the barrier line search:
// whether to try it, and the corrected step with its trial point.
#pragma once

#include "context/context.h"

// socWanted: the correction is wanted for the trial just judged.
void decideSecondOrderCorrection(ZV_context *zc);
// secondStep (and dualStepSecond) for the corrected trial, xTrial = x +
// secondStep and, for a direct step, lambdaLS; socFailed when the
// correction is too long or leaves honoured bounds.
void secondOrderCorrection(ZV_context *zc);
