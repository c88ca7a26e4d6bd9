// Search direction of a direct barrier iteration: inertia-controlled
// factorisation of the KKT matrix, the Newton step, its step lengths to the
// boundary and the verdict whether the step goes to the line search.
#pragma once

#include "context/context.h"

// reuse 0: first call of an iteration; 1: reuses the factors of the first
// call. Leaves stepDir, dualStep, stepFrac(P/D), directStepOk and
// directLabel in the barrier state.
void barrierDirectStep(ZV_context *zc, int reuse);

// Verdict label of a step of length alpha = min(alphaP, alphaD).
const char *directStepLabel(bool tryStep, double alpha, double alphaP, double alphaD);
