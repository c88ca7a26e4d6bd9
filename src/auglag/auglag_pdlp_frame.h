// The places where the outer loop hands mode 2 (first-order primal-dual
// periods for an LP) to its own code: set-up, the iteration log, the period
// itself and the primal-weight update. Until that code is part of the
// build, the set-up refuses the mode.
#pragma once

#include "auglag/auglag_state.h"

// Allocates the mode's vectors and matrices and sets pweight and nu;
// 0, or -1 when the run cannot start in this mode.
int augLagrPdlpSetup(ZV_context *zc, AugLagrState *al);
// The iteration line and summary line of an outer iteration in mode 2.
void augLagrPdlpLog(ZV_context *zc, AugLagrState *al, bool finalLine);
// One period of the first-order method; returns its code.
int augLagrPdlpPeriod(ZV_context *zc, AugLagrState *al);
// The primal-weight update after a period's re-evaluation.
void augLagrPdlpUpdateWeight(ZV_context *zc, AugLagrState *al);
// Frees what the set-up allocated.
void augLagrPdlpRelease(ZV_context *zc, AugLagrState *al);
