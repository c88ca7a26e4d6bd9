// The exponential cones of a CBF model as one evaluation callback: cone i
// is the constraint g_i(z) <= 0 over its three variables z = (z0, z1, z2),
//   EXP   g = z1 exp(z2 / z1) - z0,
//   EXP*  g = -z2 exp(z1 / z2) - e z0,
// with the cone data read from the model instance of the context called.
#pragma once

#include "context/context.h"
#include "zorvan.h"

struct ExpConeData;

// Host routines of the callback: constraint values (EVALFC), Jacobian
// values (EVALGA) and the multiplier-weighted Hessian (EVALH, EVALH_NO_F).
// Any other request type prints a message and returns -1.
int expCallbackEvalFC(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                      void *userParams);
int expCallbackEvalGA(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                      void *userParams);
int expCallbackEvalH(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                     void *userParams);

// Registers the callback for the cones of `cones` (count above 0) with its
// Jacobian and Hessian patterns; 0, or the code of the refusing call.
int registerExpConeCallback(ZV_context *zc, const ExpConeData &cones);
