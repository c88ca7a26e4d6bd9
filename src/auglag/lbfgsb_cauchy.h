// Generalized Cauchy point of the limited-memory model along the projected
// steepest-descent path, and the product with the middle matrix M of
// B = theta I - W M W'. Column indices are 0-based.
#pragma once

#include "context/context.h"

// p := M v for vectors of length 2c (Y part first, then S part). 0, or the
// index of a zero diagonal of the factor of T. Nothing is done when c = 0.
int lbfgsbMiddleProduct(ZV_context *zc, int m, const double *sy, const double *tFactor, int c,
                        const double *v, double *p);

// Moves xcp to the first minimiser of the model along P(x - t g), fixes the
// passed variables in the position codes and leaves cv = W'(xcp - x).
// order and times are lent for the breakpoints, d receives the path
// direction; p, wb and v are scratch of 2m. 0, or the non-zero info of a
// middle product.
int lbfgsbCauchy(ZV_context *zc, int n, const double *x, const double *l, const double *u,
                 const int *kinds, const double *g, int *order, int *where, double *times,
                 double *d, double *xcp, int m, const double *Y, const double *S,
                 const double *sy, const double *tFactor, double theta, int c, int head,
                 double *p, double *cv, double *wb, double *v, double pgNorm, double eps);
