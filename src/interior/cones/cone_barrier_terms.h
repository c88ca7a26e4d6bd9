// The cone parts of the barrier functions: the affine value A x + b of the
// cone rows, the log-determinant barrier of the cone slacks with its
// gradient, and the rows of the norm constraints carried as quadratics.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/cones/cone_data.h"

// Cones with entries in the barrier point (a count without blocks is a
// state the cone code never reaches and is treated as no cones).
inline bool coneBlocksPresent(const ConeData &cd) { return cd.numCones > 0 && cd.coneDim > 0; }

// out (coneDim) = the cone map applied to the variables of point plus the
// row constants.
void coneAffineValue(ZV_context *zc, const double *point, double *out);
// Sum over the cones of 0.5 mu ln det(s_k) for the cone block s of point
// (blocks with det <= 0 add nothing).
double coneLogBarrier(ZV_context *zc, const double *point, double mu);
// g's cone block := -mu times the cone inverse of point's cone block.
void coneBarrierGradient(ZV_context *zc, const double *point, double mu, double *g);
// q and r at the cone rows: q = A p + b, r = q - s.
void coneRowResiduals(ZV_context *zc, const double *point, double *q, double *r);

// ||y_tail||^2 - y_head^2 of reformulated norm constraint j, y its block of
// auxiliary variables in point.
double reformulatedNormValue(const ZV_context *zc, int32_t j, const double *point);
// The Hessian diagonal of the Lagrangian at barrier variable `var` from the
// quadratic row of its reformulated norm constraint: -2 nu on the row's
// head variable, 2 nu on the others (nu the row's multiplier in lambda);
// 0 for every other variable.
double reformulatedNormCurvature(const ZV_context *zc, int32_t var, const double *lambda);
// Products of KKT content with v into y: the cone entries of y := P(w^-1)
// v's cone entries (w the scaling point), and the curvature of the
// reformulated norm rows added on their auxiliary variables.
void coneAndReformBlockProduct(ZV_context *zc, const double *v, double *y);
// r at the rows of the reformulated norm constraints, and q and r at the
// reformulation rows: q = A p + b, r = q - y.
void reformulationResiduals(ZV_context *zc, const double *point, double *q, double *r);
