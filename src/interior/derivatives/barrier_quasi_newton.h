// Quasi-Newton Hessians of the barrier method: the update at each Hessian
// request and the phase counters that restart the approximation.
#pragma once

#include "context/context.h"

// Phase from the switch mode (3 while the objective is switched off, else
// 2); a change clears both phase counters.
void syncBarrierPhase(ZV_context *zc);
// One accepted step in the current phase.
void countBarrierPhaseStep(ZV_context *zc);
// Copies the presolved objective gradient and Jacobian values as the
// derivatives the next update compares with.
void keepDerivativesForQuasiNewton(ZV_context *zc);
// quasiNewtonUpdate with the barrier's step, multipliers (presolved, in
// zc->pre_l) and phase counters; the dense store is the stored Hessian.
void barrierQuasiNewtonUpdate(ZV_context *zc);
