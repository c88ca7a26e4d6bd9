// The stop tests that open every pass of a classic method's main loop: the
// optimality gap against mip_opt_gap_abs / mip_opt_gap_rel, and the elapsed
// solve time against min(maxtime, mip_maxtime_real).
#pragma once

#include "minlp/classic/solver.h"

// True when an incumbent exists and the gap to the root's bound is at most
// mip_opt_gap_abs, or at most mip_opt_gap_rel relative to max(1, |incumbent|).
bool MINLPgapIsClosed(const MINLPsolver *solver);
// True when the elapsed solve time (timer slot 23) reached the time limit.
bool MINLPtimeIsUp(const MINLPsolver *solver);
// -401 with an incumbent, -411 without.
int32_t MINLPtimeLimitCode(const MINLPsolver *solver);
