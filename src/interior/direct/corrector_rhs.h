// Right-hand side of the corrector system of the direct step: centering
// targets, the Mehrotra second-order term and the Gondzio band corrector,
// with a second-order correction for quadratic constraints.
#pragma once

#include <cstdint>

#include "context/context.h"

// Fills rhs (numPrimal + numDual) for the target muT after a predictor
// (dx, dlambda) with step lengths alphaP, alphaD; callIndex counts the
// correctors from 1, forced marks forced correctors, rule is the resolved
// barrier-parameter rule. *stop = 1 when no corrector is needed.
void rhs2ndsystem(ZV_context *zc, double muT, double alphaP, double alphaD, int32_t callIndex, int32_t forced,
                  int32_t numVars, int32_t numConRows, int32_t numPrimal, int32_t numDual, int32_t numSlacks,
                  int32_t numFixed, int32_t numEqRows, const double *x, const double *lambda, const double *dx,
                  const double *dlambda, double *rhs, int32_t rule, int32_t *stop);
