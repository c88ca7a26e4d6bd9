// Rows of the inverse of the barrier KKT system: the solve with a unit
// right-hand side at a candidate's position, and the dense correction that
// makes the solution vanish at chosen positions (constraints made inactive,
// variables made nonbasic). Outcome 0, or -2 once the correction's dense
// matrix is singular.
#include <algorithm>

#include "cuts/gomory_kkt.h"
#include "interior/state/barrier_state.h"
#include "linalg/dense_linpack.h"
#include "linsys/linsys_solve.h"

namespace {

int64_t kktLength(const ZV_context *ctx) {
  const BarrierState *bs = ctx->barrierState;
  return int64_t{bs->numPrimal} + bs->numDual;
}

}  // namespace

void CUTSkktSolveUnit(ZV_context *ctx, int64_t position, double z[]) {
  const BarrierState *bs = ctx->barrierState;
  const int64_t len = kktLength(ctx);
  WorkArray<double> rhs(ctx, len), condensed(ctx, len), best(ctx, len), work(ctx, len);
  std::fill(rhs.data(), rhs.data() + len, 0.0);
  rhs[position] = 1.0;
  barrierKKTsolve(ctx, z, z + bs->numPrimal, rhs.data(), condensed.data(), best.data(), work.data(), 0, 0);
}

KktCorrection::KktCorrection(ZV_context *ctx)
    : ctx_(ctx), positions_(ctx, 1), w_(ctx, 1), m_(ctx, 1), pivots_(ctx, 1) {}

void KktCorrection::add(int64_t position) {
  if (count_ == capacity_) {
    capacity_ *= 2;
    positions_.resize(ctx_, capacity_);
  }
  positions_[count_++] = position;
}

bool KktCorrection::contains(int64_t position) const {
  return std::find(positions_.data(), positions_.data() + count_, position) != positions_.data() + count_;
}

int KktCorrection::apply(double z[]) {
  if (count_ == 0) return 0;
  const int64_t len = kktLength(ctx_), k = count_;
  if (state_ == 0) {
    w_.resize(ctx_, k * len);
    m_.resize(ctx_, k * k);
    pivots_.resize(ctx_, k);
    for (int64_t s = 0; s < k; ++s) CUTSkktSolveUnit(ctx_, positions_[s], w_.data() + s * len);
    // M(r, s) = entry of solution s at position r, by rows.
    for (int64_t r = 0; r < k; ++r) {
      for (int64_t s = 0; s < k; ++s) m_[r * k + s] = w_[s * len + positions_[r]];
    }
    int info = 0;
    linpackDgefa(ctx_, m_.data(), static_cast<int>(k), static_cast<int>(k), pivots_.data(), &info);
    state_ = info == 0 ? 1 : -1;
  }
  if (state_ < 0) return -2;
  WorkArray<double> t(ctx_, k);
  for (int64_t r = 0; r < k; ++r) t[r] = z[positions_[r]];
  linpackDgesl(ctx_, m_.data(), static_cast<int>(k), static_cast<int>(k), pivots_.data(), t.data(), 0);
  for (int64_t s = 0; s < k; ++s) {
    const double *ws = w_.data() + s * len;
    for (int64_t e = 0; e < len; ++e) z[e] -= ws[e] * t[s];
  }
  for (int64_t r = 0; r < k; ++r) z[positions_[r]] = 0.0;
  return 0;
}

int CUTSkktTableauRow(ZV_context *ctx, int32_t j, KktCorrection &correction, double z[]) {
  CUTSkktSolveUnit(ctx, j, z);
  return correction.apply(z);
}
