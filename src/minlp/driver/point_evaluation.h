// The model of a context evaluated at one point in application space,
// leaving the context's solve state and return code as they were.
#pragma once

#include "zorvan.h"

namespace zorvan {

// The objective and the constraint values (m) at x into objective and c; the
// code of the evaluation (0 on success). Calls on one context must not
// overlap: the evaluation writes the context's counters, timers and flags.
int evaluate_model_at(ZV_context *zc, double *x, double *objective, double *c);
// The same, then the objective gradient (n) and the Jacobian values
// (app_nnzJ, in the model's entry order); 0 on success, -2 when a host
// routine reported an evaluation error, -1 on another failure.
int evaluate_model_derivatives_at(ZV_context *zc, double *x, double *objective, double *c, double *gradient,
                                  double *jacobian);

}  // namespace zorvan
