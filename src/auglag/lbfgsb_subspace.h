// Reduced gradient of the model at the Cauchy point and the Newton step over
// the free variables, projected into the box or cut at the first bound.
// Column indices are 0-based.
#pragma once

#include "context/context.h"

// r := -Z'(B (z - x) + g) over the free variables index[0..nfree) (all n
// with r = -g when the problem has no bounds and c > 0). scratch holds cv in
// its second 2m and receives M cv in its first 2m. 0, or -8.
int lbfgsbReducedGradient(ZV_context *zc, int n, int m, const double *x, const double *g,
                          const double *S, const double *Y, const double *sy,
                          const double *tFactor, const double *z, double *r, double *scratch,
                          const int *index, double theta, int c, int head, int nfree,
                          int constrained);

// Moves z by the subspace Newton step: projected into the box, or, when the
// projected point points uphill, cut at the first bound along the step with
// the blocking variable exactly on it. r becomes the step; xp keeps the
// Cauchy point; wv is scratch of 2m. 0, or the index of a zero diagonal of K.
int lbfgsbSubspaceMin(ZV_context *zc, int n, int m, int nfree, const int *index,
                      const double *l, const double *u, const int *kinds, double *z, double *r,
                      double *xp, const double *S, const double *Y, double theta,
                      const double *x, const double *g, int c, int head, double *wv,
                      const double *K);
