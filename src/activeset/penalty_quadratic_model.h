// The quadratic l1-penalty model of a step on the one-sided rows.
#pragma once

#include <cstdint>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_state.h"
#include "context/context.h"

// The quadratic penalty model of the step d: hd := H d, rowWork := rho + J d,
// infeas := I(rowWork), linModel := g'd + nu infeas, quadModel := linModel +
// d'Hd / 2. Returns 0, or 1 when the Hessian-vector product failed.
int penaltyQuadraticModel(ZV_context *zc, ActiveSetState &as, double nu, int32_t n, const StoredHessian &h,
                          const double *d, const double *g, const double *rho, double *hd, double *rowWork,
                          double *linModel, double *quadModel, double *infeas);
