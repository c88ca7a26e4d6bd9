// The adaptive step size of the primal-dual LP iteration: the largest step a
// trial displacement allows, and the step proposed for the next trial.
#pragma once

#include <cstdint>

// N / D for the weighted half-norm N = (omega |dx|^2 + |dy|^2 / omega) / 2
// and the coupling D = dy . (d_row A dx) (with the slack columns of ranged
// rows only); no limit (the largest double) when D <= 0, so that a trial
// that moves nothing is accepted.
double pdlpStepLimit(double n, double d);
// The next step for the iteration count w >= 1 after a trial of step eta
// with the given limit: min(limit (1 - w^-0.3), eta (1 + w^-0.6)); at w = 1
// an accepted trial gives 2 eta and a rejected one the w = 2 value, which
// lies below its limit.
double pdlpNextStepSize(double limit, double eta, int64_t w, bool accepted);
