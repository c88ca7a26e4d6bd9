// The Jordan-algebra kernels of the second-order cones on stacked cone
// vectors (block i of each vector is cone i): determinant, product,
// inverse, square roots, the Nesterov-Todd scaling point and the products
// with the scaling matrices, and the kernel set-up of a barrier start.
// Every kernel does nothing when there are no cones.
#pragma once

#include "context/context.h"

// out[i] := det(x_i) = x0^2 - ||xbar||^2 (numCones entries).
void SOConeDet(ZV_context *zc, const double *x, double *out);
// out_i := x_i o y_i = (x . y, x0 ybar + y0 xbar); out may be x or y.
void SOConeProduct(ZV_context *zc, const double *x, const double *y, double *out);
// out_i := R x_i / det(x_i) with R x = (x0, -xbar).
void SOConeInv(ZV_context *zc, const double *x, double *out);
// out_i := x_i^(1/2), or x_i^(-1/2) when inverse is set (x interior).
void SOConeSqrt(ZV_context *zc, const double *x, double *out, int inverse);
// coneSqrtS, coneW (P(w) z = s), coneDetW and coneSqrtW from coneS and coneZ.
void SOConeScalingPoint(ZV_context *zc);
// q_i := P(y_i) p_i = 2 (y . p) y - det(y) R p for y = w, w^-1, w^(1/2) and
// w^(-1/2) of the last scaling point.
void SOConeMultiplyToP2Inv(ZV_context *zc, const double *p, double *q);
void SOConeMultiplyToP2(ZV_context *zc, const double *p, double *q);
void SOConeMultiplyToPInv(ZV_context *zc, const double *p, double *q);
void SOConeMultiplyToP(ZV_context *zc, const double *p, double *q);

// Kernel set-up of a barrier start with cones: the views coneS and coneZ
// into the iterate, the owned kernel vectors, every cone at its identity,
// the thread choice of the cone loops and the option adjustments for cones.
void initSOConeConsStuff(ZV_context *zc);
