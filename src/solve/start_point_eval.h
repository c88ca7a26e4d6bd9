// Evaluations of the start-point code: the application problem at a point,
// results into the context's application arrays (app_f, app_c, the first
// derivatives), presolve-eliminated values expanded into the point.
#pragma once

#include "context/context.h"

// Objective and constraints; the code of the evaluation (0 success).
int evaluatePointFC(ZV_context *zc, double *x);
// Objective, constraints and first derivatives: 0, -2 when the values could
// not be evaluated, -1 on any other failure.
int evaluatePointFCGA(ZV_context *zc, double *x);

// The objective plus 10^6 times the feasibility error (minus the objective
// when maximising): smaller is better.
inline double penalisedObjective(const ZV_context *zc, double obj, double feasErr) {
  return zc->objGoal == 1 ? 1e6 * feasErr - obj : obj + 1e6 * feasErr;
}
