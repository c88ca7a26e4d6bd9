// The augmented Lagrangian method: set-up, start point and outer loop.
#pragma once

#include "auglag/auglag_state.h"

// Runs the method in the given AugLagrMode; the outcome is the last return
// code, the optimal flag (terminationFlag), restartRequested and solveState 5.
void augLagrSolveMode(ZV_context *zc, int mode);
// Set-up of a run: 0, or -1 when it cannot start.
int augLagrInit(ZV_context *zc);
// point and mult from the presolved point and multipliers.
void augLagrInitPoint(ZV_context *zc);
