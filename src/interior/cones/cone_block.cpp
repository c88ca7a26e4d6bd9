/*
 * Algebra on one cone block at a time, called from inside the loops over all cones. The
 * determinant and the quadratic product index stacked vectors by the block's start, while the
 * inverse takes pointers already at the block and a determinant computed beforehand.
 */
#include "interior/cones/cone_block.h"

#include "interior/state/barrier_state.h"
#include "interior/cones/cone_loop.h"
#include "linalg/blas.h"

ConeData *coneDataOf(const ZV_context *zc) { return zc->barrierState != nullptr ? &zc->barrierState->cones : nullptr; }

double blockDet(ZV_context *zc, ConeBlock b, const double *x) {
  const double x0 = x[b.start];
  const double f = blasDnrm2(zc, b.size - 1, x + b.start + 1, 1);
  // Factored because x0^2 - f^2 loses digits near the cone boundary; (5, 3) gives 2 * 8 = 16.
  return (x0 - f) * (x0 + f);
}

void blockInverse(ZV_context *zc, ConeBlock b, const double *y, double det, double *out) {
  const int32_t k = b.size - 1;
  out[0] = y[0] / det;
  blasDcopy(zc, k, y + 1, 1, out + 1, 1);
  blasDscal(zc, k, out + 1, 1, -1.0 / det);
}

void blockQuadratic(ZV_context *zc, ConeBlock b, const double *u, const double *v, double *out) {
  const double *ub = u + b.start, *vb = v + b.start;
  double *ob = out + b.start;
  blasDcopy(zc, b.size, vb, 1, ob, 1);
  blasDscal(zc, b.size, ob, 1, blockDet(zc, b, u));
  ob[0] = -ob[0];
  blasDaxpy(zc, b.size, ub, 1, ob, 1, 2.0 * blasDdot(zc, b.size, ub, 1, vb, 1));
}
