// One restart period of the primal-dual LP method (restarted primal-dual
// hybrid gradient with adaptive steps, step-weighted averaging and restarts
// on the normalised duality gap). Returns 0, or kPdlpStepFailure when the
// step search of an iteration reaches its 100th trial.
#pragma once

#include "auglag/pdlp_state.h"

constexpr int kPdlpStepFailure = -2;

// What the frame hands a period, in the LP's own units, and where the period
// writes the restart point.
struct PdlpPeriod {
  const double *point;     // pointLen: variables, then slack entries
  const double *mult;      // multLen: row multipliers, then bound multipliers
  const double *step;      // pointLen: last displacement of the point (0 before the first period)
  const double *multStep;  // multLen: last displacement of the multipliers
  double errorSum;         // feasibility + optimality error of the solve: the gap of last resort
  int32_t *subIterTotal;   // accepted iterations of the solve; 0 before the first period
  double *newPoint;        // pointLen out: the restart point
  double *newMult;         // multLen out
  int32_t iterationLimit;  // the period ends once subIterTotal reaches it
};

// Runs until the candidate's gap falls to 0.9 of the entry gap, the
// period's iteration limit (max(100, subIterTotal / 2) at entry), the
// solve's iteration limit or the time limit (options maxtime and
// maxtime_real against wall timer slot 0). After a step failure the restart
// point is the candidate of the iterations accepted so far, or the entry
// point when there is none, and the gradient, residual and A x kept in st
// are those of that point.
int lpPrimalDualIterate(ZV_context *zc, PdlpState *st, const PdlpLp &lp, const PdlpPeriod &period);
