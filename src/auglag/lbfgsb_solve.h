// The bounded limited-memory quasi-Newton driver of the solve road: it owns
// the iteration's storage, evaluates by reverse communication, logs, applies
// the iteration and time limits and leaves the result in the context.
#pragma once

#include "context/context.h"

// Settings fixed at entry: a top-level run takes them from the solve's
// options, a run on a cloned context uses fixed sub-solve values.
struct LbfgsbSettings {
  double pgtol;  // projected-gradient tolerance
  double factr;  // relative-reduction factor (times 2^-52 in the iteration)
  int maxIter;
  int memory;    // stored correction pairs
};
LbfgsbSettings lbfgsbSettings(const ZV_context *zc);

// kinds[j] of the pre_n variables: 0 no bound, 1 lower only, 2 both, 3 upper
// only; a bound counts when strictly inside (-bndrange, bndrange).
void lbfgsbBoundKinds(const ZV_context *zc, int *kinds);

// One complete run on the presolved problem (the registry's routine; mode
// unused). Ends with the last return code, the converged flag
// (terminationFlag), the bound part of pre_l and solveState 5.
void lbfgsbSolveRun(ZV_context *zc, int mode);
