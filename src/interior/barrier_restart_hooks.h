// Restart and switch decisions of the barrier iteration and the cone steps
// of a restart. In this build no restart is asked for, the feasibility
// problem is never entered and the cone steps have nothing to do.
#pragma once

#include "context/context.h"

// 0: no restart; otherwise the restart code of the run.
int barrierRestart(ZV_context *zc);
// Whether the run switches into the feasibility problem (false here).
bool testSwitchToFeasProblem(ZV_context *zc);
// Saves the iterate and requests the restart into the feasibility problem.
void switchToFeasProblem(ZV_context *zc);
// Whether the switched problem has done its work (false here).
bool testSwitchBack(ZV_context *zc);
// Requests the return from the feasibility problem.
void switchBackFromFeasProblem(ZV_context *zc);
// Residuals of the switch rule at the iterate and along the step.
void updateSwitchResid(ZV_context *zc, const double *conResid, const double *x);
void linearizedSwitchResid(ZV_context *zc, const double *step);
// Cones of a restart without cone identification and their multipliers.
void pickSOConeConsForRestart(ZV_context *zc);
void restoreRestartConeDuals(ZV_context *zc);
