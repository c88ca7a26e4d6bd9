// The cone parts of the barrier functions: the affine value of the cone
// rows, the barrier -mu/2 ln det(s) of every cone block with its gradient
// -mu s^-1, and the values and rows of the reformulated norm constraints.
#include "interior/cones/cone_barrier_terms.h"

#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_kernels.h"

// out receives the linear map of the point plus the row constants; a null rowConst stands for
// constants that are all zero.
void coneAffineValue(ZV_context *zc, const double *point, double *out) {
  const ConeData &cd = zc->barrierState->cones;
  coneMapApply(zc, point, out);
  for (int32_t r = 0; r < cd.coneDim && cd.rowConst != nullptr; ++r) out[r] += cd.rowConst[r];
}

double coneLogBarrier(ZV_context *zc, const double *point, double mu) {
  const BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  if (!coneBlocksPresent(cd)) return 0.0;
  Scratch<double> det(zc, cd.numCones);
  SOConeDet(zc, point + coneBlockBegin(bs), det.get());
  double sum = 0.0;
  for (int32_t k = 0; k < cd.numCones; ++k) {
    // Only blocks with a positive determinant contribute, which keeps the logarithm defined. The
    // sum carries the sign of +mu/2 ln det.
    if (det[k] > 0.0) sum += 0.5 * mu * std::log(det[k]);
  }
  return sum;
}

void coneBarrierGradient(ZV_context *zc, const double *point, double mu, double *g) {
  const BarrierState *bs = zc->barrierState;
  const int32_t begin = coneBlockBegin(bs), dim = bs->cones.coneDim;
  if (!coneBlocksPresent(bs->cones)) return;
  // The inverse is written straight into the cone block of g and then scaled in place, so this
  // block is overwritten while the other entries of g stay as they are.
  SOConeInv(zc, point + begin, g + begin);
  for (int32_t r = begin; r < begin + dim; ++r) g[r] *= -mu;
}

void coneRowResiduals(ZV_context *zc, const double *point, double *q, double *r) {
  const BarrierState *bs = zc->barrierState;
  // Cone rows follow the equality and inequality rows in q and r, whereas the cone slacks sit in
  // point from coneBlockBegin on; the two offsets differ and must not be mixed.
  const int32_t dim = bs->cones.coneDim, rows = bs->numEqRows + bs->numIneqRows, slacks = coneBlockBegin(bs);
  if (!coneBlocksPresent(bs->cones)) return;
  coneAffineValue(zc, point, q + rows);
  for (int32_t k = 0; k < dim; ++k) r[rows + k] = q[rows + k] - point[slacks + k];
}

// The value is the squared norm of the tail minus the square of the head, so it is at most 0 when
// |head| >= ||tail||. For y = (5, 3, 4) it is -25 + 9 + 16 = 0, on the boundary. The auxiliary
// variables y are the last reformRows entries of the variables.
double reformulatedNormValue(const ZV_context *zc, int32_t j, const double *point) {
  const BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  const double *y = point + bs->numVars - cd.reformRows;
  const int32_t head = cd.reformStart[j];
  double value = -y[head] * y[head];
  for (int32_t r = head + 1; r < cd.reformStart[j + 1]; ++r) value += y[r] * y[r];
  return value;
}

double reformulatedNormCurvature(const ZV_context *zc, int32_t var, const double *lambda) {
  const BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  const int32_t r = var - (bs->numVars - cd.reformRows);
  if (cd.numReformulated == 0 || r < 0 || var >= bs->numVars) return 0.0;
  // Finds the last block that starts at or before r. With starts 0, 3, 7 and r = 3, upper_bound
  // points to index 2, so j = 1 and r is the head of that block; r = 2 gives j = 0.
  const int32_t j = static_cast<int32_t>(std::upper_bound(cd.reformStart, cd.reformStart + cd.numReformulated + 1, r) -
                                         cd.reformStart) - 1;
  const int32_t row = bs->conRow[cd.reformCon[j]];
  if (row < 0) return 0.0;
  // Second derivative of reformulatedNormValue times the multiplier: -2 for the head, +2 for a
  // tail entry. The value has no cross terms, so this diagonal is its whole Hessian, and
  // coneAndReformBlockProduct can apply it entry by entry.
  return (r == cd.reformStart[j] ? -2.0 : 2.0) * lambda[row];
}

void coneAndReformBlockProduct(ZV_context *zc, const double *v, double *y) {
  const BarrierState *bs = zc->barrierState;
  if (coneBlocksPresent(bs->cones)) SOConeMultiplyToP2(zc, v + coneBlockBegin(bs), y + coneBlockBegin(bs));
  for (int32_t j = bs->numVars - bs->cones.reformRows; j < bs->numVars; ++j) {
    y[j] += reformulatedNormCurvature(zc, j, bs->lambda) * v[j];
  }
}

void reformulationResiduals(ZV_context *zc, const double *point, double *q, double *r) {
  const BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  if (cd.numReformulated == 0) return;
  for (int32_t j = 0; j < cd.numReformulated; ++j) {
    const int32_t row = bs->conRow[cd.reformCon[j]];
    // A negative conRow entry means the constraint has no row, so nothing is written for it;
    // reformulatedNormCurvature uses the same test.
    if (row >= 0) r[row] = reformulatedNormValue(zc, j, point);
  }
  const int32_t rows = bs->numEqRows + bs->numIneqRows + cd.coneDim, aux = bs->numVars - cd.reformRows;
  // The rows are cleared first because the triplets are accumulated with +=, which also adds up
  // repeated entries for the same row.
  std::fill(q + rows, q + rows + cd.reformRows, 0.0);
  for (int64_t k = 0; k < cd.reformNnz; ++k) q[rows + cd.reformRow[k]] += cd.reformCoef[k] * point[cd.reformVar[k]];
  for (int32_t k = 0; k < cd.reformRows; ++k) {
    q[rows + k] += cd.reformConst[k];
    // The residual ties each auxiliary variable to its affine expression: it is zero when
    // point[aux + k] equals the row value, constant included.
    r[rows + k] = q[rows + k] - point[aux + k];
  }
}
