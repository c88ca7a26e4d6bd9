// One cone's block of a stacked cone vector and the per-block algebra the
// cone kernels share: determinant, inverse and quadratic representation.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/cones/cone_data.h"

// Below this norm the direction of a block's rows is taken as the first unit vector.
constexpr double kConeDirectionFloor = 0x1p-52;

struct ConeBlock {
  int32_t start;
  int32_t size;
};

inline ConeBlock coneBlock(const ConeData &cd, int32_t i) {
  return ConeBlock{cd.coneStart[i], cd.coneStart[i + 1] - cd.coneStart[i]};
}

inline void zeroFill(double *p, int64_t n) {
  for (int64_t k = 0; k < n; ++k) p[k] = 0.0;
}

// det(x) of block b of the stacked vector x.
double blockDet(ZV_context *zc, ConeBlock b, const double *x);
// out := R y / det for one block (y and out point at the block).
void blockInverse(ZV_context *zc, ConeBlock b, const double *y, double det, double *out);
// Block b of out := P(u) v: det(u) v with its first entry negated, plus
// 2 (u . v) u (stacked vectors; out differs from u and v).
void blockQuadratic(ZV_context *zc, ConeBlock b, const double *u, const double *v, double *out);
