// Cone kernels of the barrier steps: the longest step that keeps the cone
// parts inside their cones, the centrality cut of the two step lengths,
// repairs of points outside or near the cone boundary, and the cones'
// share of the complementarity error. No error returns.
#pragma once

#include "context/context.h"

// Largest alpha <= 1 with the t entries keeping the fraction 1 - tau of
// their values and the smaller eigenvalue of the scaled x + alpha dx at
// least 1 - tau (tau: fracToBoundary); 1 without cones.
int SOConeMaxSteplength(ZV_context *zc, const double *x, const double *dx, double *alpha);
// Cuts alphaP and alphaD by 1, 1/2 or 1/4 until every cone's
// sqrt(det(x~) det(z~)) reaches 0.01 mu (1 - min(alphaP, alphaD)).
int SOConeSteplengthCenterCut(ZV_context *zc, const double *x, const double *dx, double *alphaP, const double *z,
                              const double *dz, double *alphaD);
// A block with y0 < 0 or det(y) < 0 gets y0 := ||ybar|| (the cone boundary).
void SOConeSetInfeasibleToZero(ZV_context *zc, double *y);
// A block with det(y) < m^2 gets the y0 that makes det(y) = m^2.
void SOConeShiftByMargin(ZV_context *zc, double *y, double margin);
// *error := max(*error, max_i |s_i . z_i|), s = coneS and z the cone part
// of the multipliers (from numEqRows + numIneqRows on).
void updateSOConeCompErr(ZV_context *zc, const double *multipliers, double *error);
