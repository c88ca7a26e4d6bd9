// The Cauchy step of an active-set iteration and the searches on the
// quadratic l1-penalty model q(s) = g's + s'Hs/2 + nu I(r + J s) that the
// Cauchy step and the EQP line search use.
#pragma once

#include <cstdint>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_state.h"
#include "context/context.h"

// The model along one ray and the search's outputs.
struct ModelRay {
  const double *p = nullptr;  // direction
  const double *u = nullptr;  // base step (ignored with fromZero)
  int fromZero = 1;
};

// Backtracking on q(u + alpha p) from alphaMax, halving until the model is at
// most q0 - eta max(0, -g's) or alpha falls below 2e-16 (then alpha 0 and the
// model q0). linModel gets g's + nu I at the accepted step. Returns 0, or 1
// when a Hessian-vector product failed.
int cauchyModelLineSearch(ZV_context *zc, double nu, double q0, double eta, double alphaMax, const ModelRay &ray,
                          double *alpha, double *model, double *linModel);

// The search of the EQP line search: trial steps z + alpha p projected so that
// x + s keeps the variable bounds; from alpha0 it expands while the model and
// the infeasibility improve (when tauEqp < 1) or halves until the test passes.
int projectedModelSearch(ZV_context *zc, double q0, double eta, double alpha0, const double *p, const double *z,
                         double *alpha, double *model);

// s := z + the share of alpha p that keeps x + s within the bounds.
void projectedTrialStep(const ZV_context *zc, const double *x, const double *z, const double *p, double alpha,
                        double *s);

// cauchyAlpha, cauchyStep and the model values of the iteration from the LP
// step in the state. Returns 0, or 1 when a Hessian-vector product failed.
int multipleLpCauchyStep(ZV_context *zc);
