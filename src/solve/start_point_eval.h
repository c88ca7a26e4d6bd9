// Helpers of the start-point code: evaluations of the application
// problem at a point (results into app_f, app_c and the first derivatives,
// presolve-eliminated values expanded into the point), the penalised
// objective and the working bounds.
#pragma once

#include "context/context.h"

// Objective and constraints; the code of the evaluation (0 success).
int evaluatePointFC(ZV_context *zc, double *x);
// Objective, constraints and first derivatives: 0, -2 when the values could
// not be evaluated, -1 on any other failure.
int evaluatePointFCGA(ZV_context *zc, double *x);

// True when no further evaluation is to be made before the algorithm runs:
// a host routine asked to stop or failed, the evaluation limit was reached
// (-402, -412), an owning run's time limit ended the evaluation (-401,
// -411), or the solve's time limit has passed.
bool startPhaseOver(const ZV_context *zc);

// The objective plus 10^6 times the feasibility error (minus the objective
// when maximising): smaller is better.
inline double penalisedObjective(const ZV_context *zc, double obj, double feasErr) {
  return zc->objGoal == 1 ? 1e6 * feasErr - obj : obj + 1e6 * feasErr;
}

// The working copy of the variable bounds (the bounds as set when absent).
inline const double *tightLowerBounds(const ZV_context *zc) {
  return zc->app_xLoTight != nullptr ? zc->app_xLoTight : zc->app_xLoBnds;
}
inline const double *tightUpperBounds(const ZV_context *zc) {
  return zc->app_xUpTight != nullptr ? zc->app_xUpTight : zc->app_xUpBnds;
}
