// The places where the outer loop hands mode 2 (first-order primal-dual
// periods for an LP) to its own code: set-up, the iteration log, the period
// itself and the primal-weight update.
#pragma once

#include "auglag/auglag_state.h"

// After the initial point: builds the matrices from the presolved Jacobian,
// allocates the record, scales and sets pweight and nu; 0, or -1 when the
// run cannot start in this mode.
int augLagrPdlpSetup(ZV_context *zc, AugLagrState *al);
// The iteration line and summary line of an outer iteration in mode 2.
void augLagrPdlpLog(ZV_context *zc, AugLagrState *al, bool finalLine);
// One period of the first-order method from the frame's point and
// multipliers, which then take its restart point; returns its code.
int augLagrPdlpPeriod(ZV_context *zc, AugLagrState *al);
// -200 once the multiplier displacements of the last periods are a dual ray
// (the LP is infeasible), -300 once the point displacements are a primal ray
// (it is unbounded), else 0.
int augLagrPdlpRayCode(const AugLagrState *al);
// The primal-weight update after a period's re-evaluation; the frame's
// multipliers go back into pre_l.
void augLagrPdlpUpdateWeight(ZV_context *zc, AugLagrState *al);
// Frees what the set-up allocated.
void augLagrPdlpRelease(ZV_context *zc, AugLagrState *al);
