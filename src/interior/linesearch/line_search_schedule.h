// Trial budget and step-scale cuts of the backtracking line search.
#pragma once

#include <cstdint>

#include "context/context.h"

// Trials of one search: 1 for a CG step; for a direct step
// linesearch_maxtrials + 1, the limit raised for long CG runs, linear or
// convex models, cones, refinement and retries after a corrector, one more
// from a restored watchdog point; 0 when the limit is negative.
int32_t lineSearchTrialCount(const ZV_context *zc);

// State of the cuts of one search.
struct LineSearchCuts {
  int32_t cuts = 0;      // cuts made so far
  double scale = 1.0;    // a
  double firstCut = 0.0;
  double g0 = 0.0;       // directional derivative of the merit at a = 0
  double meritCur = 0.0;
  double phiLast = 0.0;  // merit at the last trial
  double phiPrev = 0.0;  // merit at the trial before
  double sPrev = 0.0;    // step length of the trial before
};

// Cuts a for the next trial: 0.5 first (at most trustRadius / ||d|| after
// a CG step), then halving, or from the second cut a cubic step when
// interpolate is set. stepFrac is the step fraction the scale multiplies.
void cutStepScale(LineSearchCuts *ls, double stepFrac, bool afterCgStep, double trustRadius, double stepDirNorm,
                  bool interpolate);
