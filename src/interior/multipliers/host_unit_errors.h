// Optimality error of a barrier candidate in the host's units: the run
// measures the scaled presolved problem (rows times s_i, objective times
// s_0, variables (x - t) / d), whose errors shrink or grow with the
// factors; the stopping test needs them for the problem as posed.
#pragma once

#include <cstdint>

#include "context/context.h"

// True when some factor of the objective, the rows or the variables is in
// force, so that the scaled errors differ from the host's.
bool hostUnitsDiffer(ZV_context *zc);

// Stationarity and complementarity errors of the presolved multipliers
// `lambda` (scaled, m then n entries) with the scaled objective gradient
// `objGrad`, measured on the unscaled presolved problem. lambda is not
// changed.
void hostUnitErrors(ZV_context *zc, const double *objGrad, const double *lambda, double *stat, double *comp);

// Largest |entry| of the scaled objective gradient `objGrad` in the host's units.
double hostGradientNorm(ZV_context *zc, const double *objGrad);
