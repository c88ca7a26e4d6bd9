// Least-norm solves with the barrier Jacobian and the linearised residual of
// the normal step, with the complementarity row added by one Schur-complement
// correction along the null-space projection of the row.
#include "interior/cg/normal_step_system.h"

#include <algorithm>
#include <cmath>

#include "interior/barrier_solve.h"
#include "interior/barrier_states.h"
#include "linalg/blas.h"
#include "linalg/qr_least_squares.h"
#include "linalg/sparse_products.h"
#include "linsys/linsys_solve.h"
#include "zorvan.h"

namespace {

// Least-norm solves and projections take the AUG factors as they are.
constexpr int32_t kAugMaxRefine = 0;

bool denseQr(const ZV_context *zc) { return zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR; }

double dot(ZV_context *zc, int32_t n, const double *a, const double *b) {
  return n > 0 ? blasDdot(zc, n, a, 1, b, 1) : 0.0;
}

}  // namespace

// In exact arithmetic b^T p equals ||p||^2, so it is tiny when b lies almost in the row space of
// A, and a negative value can only come from rounding. With btp = -2e-10 and regDelta = 0 the
// result is -2e-10 - 1e-8 = -1.02e-8.
double compRowDenominator(double btp, double regDelta) {
  if (std::fabs(btp) >= kCompRowTinyDenominator) return btp;
  const double shift = regDelta > 0.0 ? regDelta : kCompRowDefaultShift;
  return btp >= 0.0 ? btp + shift : btp - shift;
}

void barrierMinNormSolve(ZV_context *zc, const double *r, double *x) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  if (nd == 0) {
    std::fill(x, x + np, 0.0);
    return;
  }
  if (denseQr(zc)) {
    qrMinNormSolve(zc, np, nd, bs->qrRank, bs->qrJacobian, bs->qrSquare, np, bs->qrInts[1], r, x);
    return;
  }
  // The primal block of the right-hand side is zero and the constraint block holds r;
  // barrierNullSpaceProjection fills the blocks the other way round. The dual part of the solution
  // is dropped in both.
  WorkArray<double> zeros(zc, np), dual(zc, nd);
  solveaug(zc, x, dual.data(), zeros.data(), r, bs->kktVectors[0], bs->kktVectors[1], bs->kktVectors[2],
           bs->kktVectors[3], kAugMaxRefine);
}

void barrierNullSpaceProjection(ZV_context *zc, const double *b, double *p) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  if (nd == 0) {
    // Without rows the null space is the whole space, so b is its own projection.
    std::copy(b, b + np, p);
    return;
  }
  if (denseQr(zc)) {
    qrProjectNullSpace(zc, np, nd, bs->qrRank, bs->qrSquare, np, b, p);
    return;
  }
  WorkArray<double> zeros(zc, nd), dual(zc, nd);
  solveaug(zc, p, dual.data(), b, zeros.data(), bs->kktVectors[0], bs->kktVectors[1], bs->kktVectors[2],
           bs->kktVectors[3], kAugMaxRefine);
}

// A request for the row is dropped when compWork is null. compRow_ and np_ have to be initialised
// before b_ and p_, whose sizes depend on them, so the declaration order of the members matters.
NormalStepSystem::NormalStepSystem(ZV_context *zc, bool compRow)
    : zc_(zc),
      bs_(zc->barrierState),
      compRow_(compRow && zc->barrierState->compWork != nullptr),
      np_(bs_->numPrimal),
      nd_(bs_->numDual),
      b_(zc, compRow_ ? np_ : 1),
      p_(zc, compRow_ ? np_ : 1),
      rows_(zc, nd_) {
  cNormSq_ = dot(zc, nd_, bs_->conResid, bs_->conResid);
  if (!compRow_) return;
  theta_ = bs_->compProduct;
  std::fill(b_.data(), b_.data() + np_, 0.0);
  // At most pre_n entries come from compWork; the rest of b_ keeps the zeros of the fill.
  std::copy(bs_->compWork, bs_->compWork + std::min(np_, zc->pre_n), b_.data());
  cNormSq_ += theta_ * theta_;
}

double NormalStepSystem::residualNorm(const double *v) const {
  double extra = 0.0;
  product(v, rows_.data(), &extra);
  double sq = 0.0;
  for (int32_t i = 0; i < nd_; ++i) {
    const double r = bs_->conResid[i] + rows_[i];
    sq += r * r;
  }
  if (compRow_) sq += (theta_ + extra) * (theta_ + extra);
  return std::sqrt(sq);
}

void NormalStepSystem::gradient(double *out) const {
  if (nd_ > 0) {
    cooMatTransVec(zc_, 0, np_, nd_, bs_->jacNnz, bs_->jacValues, bs_->jacRow, bs_->jacCol, bs_->conResid, out);
  } else {
    std::fill(out, out + np_, 0.0);
  }
  if (compRow_) blasDaxpy(zc_, np_, b_.data(), 1, out, 1, theta_);
}

double NormalStepSystem::product(const double *v, double *rows, double *extra) const {
  if (nd_ > 0) cooMatVec(zc_, 0, 0, nd_, bs_->jacNnz, bs_->jacValues, bs_->jacRow, bs_->jacCol, v, rows);
  *extra = compRow_ ? dot(zc_, np_, b_.data(), v) : 0.0;
  return dot(zc_, nd_, rows, rows) + *extra * *extra;
}

void NormalStepSystem::minNormSolve(const double *r, double rExtra, double *x) {
  barrierMinNormSolve(zc_, r, x);
  if (!compRow_) return;
  // p_ and btp_ depend on A and b but not on the right-hand side, so one projection serves
  // repeated solves. The object must therefore not be used across a change of the Jacobian or its
  // factors.
  if (!haveP_) {
    barrierNullSpaceProjection(zc_, b_.data(), p_.data());
    btp_ = compRowDenominator(dot(zc_, np_, b_.data(), p_.data()), bs_->regDelta);
    haveP_ = true;
  }
  // Since A p = 0, adding t p keeps A x = r while it moves b^T x to rExtra. With b^T x = 1, rExtra
  // = 4 and b^T p = 2, t is 1.5 and the row gives 1 + 1.5 * 2 = 4. With a shifted denominator the
  // row is met only approximately.
  const double t = (rExtra - dot(zc_, np_, b_.data(), x)) / btp_;
  blasDaxpy(zc_, np_, p_.data(), 1, x, 1, t);
}

void NormalStepSystem::newtonStep(double *vN) {
  minNormSolve(bs_->conResid, theta_, vN);
  for (int32_t j = 0; j < np_; ++j) vN[j] = -vN[j];
}
