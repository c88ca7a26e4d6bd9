// The best integer point that a caller of the finite differences tracks.
#pragma once

#include "context/context.h"

// The best integer point of a caller that tracks one (the MISQP mode passes
// its incumbent). Points of integer variables evaluated by the differences
// become the best point when their feasibility error is at most feastol and
// their objective is better; saveIterate, when given, then keeps the iterate
// (the caller's routine that records an iterate with its errors).
struct FdBestPoint {
  double *x;
  double *obj;
  double *c;
  void (*saveIterate)(ZV_context *zc, const double *x, const double *lambda, const double *c, const double *objGrad,
                      const double *jac, double feasError, double optError, double obj);
};
