// The cone kernels: each is one or more cone loops on the blocks of stacked
// cone vectors through the BLAS layer; determinants needed by a loop are
// filled by an earlier loop. No error returns.
#include "interior/cones/cone_kernels.h"

#include <omp.h>

#include <cmath>

#include "context/alloc.h"
#include "context/scratch_array.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_block.h"
#include "interior/cones/cone_loop.h"
#include "linalg/blas.h"
#include "zorvan.h"

namespace {

// Cones from which the loops run in parallel without a thread request.
constexpr int32_t kParallelConeCount = 10000;
constexpr int32_t kDirectIntervalForCones = 0;
constexpr int32_t kDirectIntervalAdjusted = 10;
constexpr int32_t kConeCorrectors = 5;

bool noCones(const ConeData *cd) { return cd == nullptr || cd->numCones == 0; }

// q_i := g_i p_i + 2 (y_i . p_i) y_i, then q_i0 -= 2 g_i p_i0: P(y) p for a y
// with det(y) = g.
template <typename Scale>
void scalingProduct(ZV_context *zc, const ConeData &cd, const double *y, Scale g, const double *p, double *q) {
  // The loop adds into q, so q starts at 0 and must not share storage with p or y.
  zeroFill(q, cd.coneDim);
  coneParallelLoop(cd, [&](int32_t i) {
    const ConeBlock b = coneBlock(cd, i);
    const double gi = g(i);
    blasDaxpy(zc, b.size, p + b.start, 1, q + b.start, 1, gi);
    const double d = blasDdot(zc, b.size, y + b.start, 1, p + b.start, 1);
    blasDaxpy(zc, b.size, y + b.start, 1, q + b.start, 1, 2.0 * d);
    // The first axpy put +g p on the whole block, but the head needs -g p_i0, so 2 g p_i0 comes
    // off. For y = (2, 1), g = 3, p = (1, 0), q goes (3, 0), (11, 4), (5, 4), which is y o y.
    q[b.start] -= 2.0 * gi * p[b.start];
  });
}

// v_i := R y_i / det(y_i), the inverse of each block of y.
void inverseInto(ZV_context *zc, const ConeData &cd, const double *y, double *v) {
  // No block of y may have determinant 0, since blockInverse divides by it.
  Scratch<double> det(zc, cd.numCones);
  SOConeDet(zc, y, det.get());
  coneParallelLoop(cd, [&](int32_t i) {
    const ConeBlock b = coneBlock(cd, i);
    blockInverse(zc, b, y + b.start, det[i], v + b.start);
  });
}

void chooseThreads(ZV_context *zc, ConeData *cd) {
  cd->parallel = 0;
  cd->numThreads = 1;
  cd->blasThreads = 1;
  int32_t defaultThreads = 1;
#pragma omp parallel
  {
#pragma omp single
    // Read inside a parallel region because omp_get_num_threads returns 1 outside of one.
    defaultThreads = omp_get_num_threads();
  }
  const int32_t requested = zc->options.conic_numthreads;
  // Request 0 leaves the choice to the size: parallel from 10000 cones if the team has more than
  // one thread. A request above 1 holds for any number of cones, but inside an active parallel
  // region only if nesting is allowed; request 1 stays serial.
  if (cd->numCones >= kParallelConeCount && requested == 0) {
    if (defaultThreads > 1) {
      cd->parallel = 1;
      cd->numThreads = defaultThreads;
    }
  } else if (requested > 1) {
    if (omp_get_active_level() == 0 || omp_get_max_active_levels() >= 2) {
      cd->parallel = 1;
      cd->numThreads = requested;
    }
  }
}

void adjustOptions(ZV_context *zc) {
  if (zc->resolvedBarDirectinterval == kDirectIntervalAdjusted) zc->resolvedBarDirectinterval = kDirectIntervalForCones;
  // Changes the option itself, not a resolved copy, and nothing here puts it back.
  if (zc->options.soc == ZV_SOC_MAYBE) zc->options.soc = ZV_SOC_NO;
  if (zc->resolvedBarSwitchrule == ZV_BAR_SWITCHRULE_AGGRESSIVE) zc->resolvedBarSwitchrule = ZV_BAR_SWITCHRULE_MODERATE;
  if (zc->options.bar_murule == ZV_BAR_MURULE_AUTOMATIC) zc->resolvedBarMurule = ZV_BAR_MURULE_FULLMPC;
  if (zc->options.bar_maxcorrectors < 0) zc->resolvedBarMaxcorrectors = kConeCorrectors;
}

}  // namespace

void SOConeDet(ZV_context *zc, const double *x, double *out) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  coneParallelLoop(*cd, [&](int32_t i) { out[i] = blockDet(zc, coneBlock(*cd, i), x); });
}

void SOConeProduct(ZV_context *zc, const double *x, const double *y, double *out) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  coneParallelLoop(*cd, [&](int32_t i) {
    const ConeBlock b = coneBlock(*cd, i);
    const double x0 = x[b.start], y0 = y[b.start];
    const double dot = blasDdot(zc, b.size, x + b.start, 1, y + b.start, 1);
    const int32_t k = b.size - 1, s = b.start + 1;
    if (out != x) blasDcopy(zc, k, x + s, 1, out + s, 1);
    blasDscal(zc, k, out + s, 1, y0);
    blasDaxpy(zc, k, y + s, 1, out + s, 1, x0);
    out[b.start] = dot;
  });
}

void SOConeInv(ZV_context *zc, const double *x, double *out) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  // out is cleared before x is read, so the two must be different vectors.
  zeroFill(out, cd->coneDim);
  inverseInto(zc, *cd, x, out);
}

void SOConeSqrt(ZV_context *zc, const double *x, double *out, int inverse) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  Scratch<double> h(zc, cd->coneDim);
  coneParallelLoop(*cd, [&](int32_t i) {
    const ConeBlock b = coneBlock(*cd, i);
    const double *xb = x + b.start;
    double *hb = h.get() + b.start, *ob = out + b.start;
    const int32_t k = b.size - 1;
    const double f = blasDnrm2(zc, k, xb + 1, 1);
    // The block's eigenvalues are x0 + f and x0 - f; outside the cone a root is NaN, and on the
    // boundary the inverse divides by 0. x = (5, 4) gives roots 3 and 1, halves (1.5, 1.5) and
    // (0.5, -0.5), and their sum (2, 1).
    double a = std::sqrt(xb[0] + f), c = std::sqrt(xb[0] - f);
    if (inverse != 0) {
      a = 1.0 / a;
      c = 1.0 / c;
    }
    hb[0] = 0.5 * a;
    ob[0] = 0.5 * c;
    // Near f = 0 the tail has no usable direction, so a fixed unit vector stands in; at f = 0, a
    // equals c and the two tails cancel. A cone of size 1 has no tail to fill.
    if (f > kConeDirectionFloor) {
      blasDcopy(zc, k, xb + 1, 1, hb + 1, 1);
      blasDscal(zc, k, hb + 1, 1, a / (2.0 * f));
      blasDcopy(zc, k, xb + 1, 1, ob + 1, 1);
      blasDscal(zc, k, ob + 1, 1, -c / (2.0 * f));
    } else if (k > 0) {
      zeroFill(hb + 1, k);
      zeroFill(ob + 1, k);
      hb[1] = 0.5 * a;
      ob[1] = -0.5 * c;
    }
  });
  blasDaxpy(zc, cd->coneDim, h.get(), 1, out, 1, 1.0);
}

void SOConeScalingPoint(ZV_context *zc) {
  ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  SOConeSqrt(zc, cd->coneS, cd->coneSqrtS, 0);
  coneParallelLoop(*cd, [&](int32_t i) {
    const ConeBlock b = coneBlock(*cd, i);
    // coneW is workspace for P(s^(1/2)) z until the next loop overwrites it with w. In a cone of
    // size 1 with s = 4 and z = 1 the steps give 2, 4, 0.5 and w = 2, so w^2 z = 4 = s.
    blockQuadratic(zc, b, cd->coneSqrtS, cd->coneZ, cd->coneW);
  });
  Scratch<double> t(zc, cd->coneDim);
  SOConeSqrt(zc, cd->coneW, t.get(), 1);
  coneParallelLoop(*cd, [&](int32_t i) {
    const ConeBlock b = coneBlock(*cd, i);
    blockQuadratic(zc, b, cd->coneSqrtS, t.get(), cd->coneW);
  });
  // The multiply kernels read coneDetW and coneSqrtW as left here, so after a change of coneS or
  // coneZ the scaling point must be computed again first.
  coneParallelLoop(*cd, [&](int32_t i) { cd->coneDetW[i] = blockDet(zc, coneBlock(*cd, i), cd->coneW); });
  SOConeSqrt(zc, cd->coneW, cd->coneSqrtW, 0);
}

void SOConeMultiplyToP2Inv(ZV_context *zc, const double *p, double *q) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  scalingProduct(zc, *cd, cd->coneW, [&](int32_t i) { return cd->coneDetW[i]; }, p, q);
}

void SOConeMultiplyToP2(ZV_context *zc, const double *p, double *q) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  Scratch<double> v(zc, cd->coneDim);
  inverseInto(zc, *cd, cd->coneW, v.get());
  // The inverse has determinant 1 / det(w), which saves a determinant pass over v.
  scalingProduct(zc, *cd, v.get(), [&](int32_t i) { return 1.0 / cd->coneDetW[i]; }, p, q);
}

void SOConeMultiplyToPInv(ZV_context *zc, const double *p, double *q) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  // The determinant of a square root is the root of the determinant: (5, 4) has 9, its root (2, 1)
  // has 3.
  scalingProduct(zc, *cd, cd->coneSqrtW, [&](int32_t i) { return std::sqrt(cd->coneDetW[i]); }, p, q);
}

void SOConeMultiplyToP(ZV_context *zc, const double *p, double *q) {
  const ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  Scratch<double> v(zc, cd->coneDim);
  inverseInto(zc, *cd, cd->coneSqrtW, v.get());
  scalingProduct(zc, *cd, v.get(), [&](int32_t i) { return 1.0 / std::sqrt(cd->coneDetW[i]); }, p, q);
}

void initSOConeConsStuff(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  ConeData *cd = coneDataOf(zc);
  if (noCones(cd)) return;
  // In both arrays the cone part comes after the inequality rows. bs->lambda and bs->x must exist
  // by now, and the views go stale if either is reallocated.
  cd->coneZ = bs->lambda + bs->numEqRows + bs->numIneqRows;
  cd->coneS = bs->x + bs->numVars + bs->numIneqRows;
  allocDoubles(zc, &cd->coneW, cd->coneDim);
  allocDoubles(zc, &cd->coneIdentity, cd->coneDim);
  allocDoubles(zc, &cd->coneSqrtS, cd->coneDim);
  allocDoubles(zc, &cd->coneSqrtW, cd->coneDim);
  allocDoubles(zc, &cd->coneDetW, cd->numCones);
  zeroFill(cd->coneIdentity, cd->coneDim);
  zeroFill(cd->coneS, cd->coneDim);
  zeroFill(cd->coneZ, cd->coneDim);
  for (int32_t i = 0; i < cd->numCones; ++i) {
    const int32_t r0 = cd->coneStart[i];
    // (1, 0, ..., 0) lies inside the cone with determinant 1, so the roots and inverses of a first
    // scaling point exist. The writes to coneS and coneZ land in the barrier iterate and
    // multipliers themselves.
    cd->coneIdentity[r0] = cd->coneS[r0] = cd->coneZ[r0] = 1.0;
  }
  cd->coneReady = 1;
  chooseThreads(zc, cd);
  adjustOptions(zc);
}
