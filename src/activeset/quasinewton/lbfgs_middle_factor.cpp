// Adds a pair to the L-BFGS store: the chronological products D, SS and L
// gain their new row and column, theta is rescaled and the middle matrix is
// refactored. Outcome 0 (stored) or the failing Cholesky pivot, in which
// case every field of the store is restored.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "activeset/quasinewton/lbfgs.h"
#include "linalg/blas.h"
#include "linalg/dense_cholesky.h"
#include "linalg/work_array.h"
#include "output/message.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kTiny = 1e-15;  // products and pivots below this count as zero
constexpr int32_t kStride = kLbfgsMaxMemory;
constexpr int32_t kRescaleInterval = 10;  // dynamic theta falls back to its floor this often
[[maybe_unused]] constexpr int kScalingDynamic = 0;
constexpr int kScalingInvhess = 1, kScalingHess = 2;

double &at(double *m, int32_t i, int32_t j) { return m[i * kStride + j]; }

// What a failed factorisation must put back.
struct SavedStore {
  SavedStore(ZV_context *zc, const LbfgsMemory &mem, int32_t n)
      : R(zc, static_cast<int64_t>(mem.lbfgsLdR) * mem.lbfgsLdR),
        D(zc, mem.lmsize),
        SS(zc, static_cast<int64_t>(mem.lmsize) * kStride),
        L(zc, static_cast<int64_t>(mem.lmsize) * kStride),
        slotS(zc, n),
        slotY(zc, n),
        theta(mem.lbfgsTheta),
        updates(mem.lbfgsUpdateCount),
        pairs(mem.lbfgsPairCount),
        oldest(mem.lbfgsOldest),
        newest(mem.lbfgsNewest) {
    const LbfgsWork &w = *mem.lbfgsWork;
    std::copy(mem.lbfgsR, mem.lbfgsR + static_cast<int64_t>(mem.lbfgsLdR) * mem.lbfgsLdR, R.data());
    std::copy(w.D, w.D + mem.lmsize, D.data());
    std::copy(w.SS, w.SS + mem.lmsize * kStride, SS.data());
    std::copy(w.L, w.L + mem.lmsize * kStride, L.data());
  }
  WorkArray<double> R, D, SS, L, slotS, slotY;
  double theta;
  int32_t updates, pairs, oldest, newest;
};

void restoreStore(LbfgsMemory &mem, int32_t n, int32_t slot, const SavedStore &s) {
  LbfgsWork &w = *mem.lbfgsWork;
  std::copy(s.R.data(), s.R.data() + static_cast<int64_t>(mem.lbfgsLdR) * mem.lbfgsLdR, mem.lbfgsR);
  std::copy(s.D.data(), s.D.data() + mem.lmsize, w.D);
  std::copy(s.SS.data(), s.SS.data() + mem.lmsize * kStride, w.SS);
  std::copy(s.L.data(), s.L.data() + mem.lmsize * kStride, w.L);
  for (int32_t i = 0; i < n; ++i) {
    mem.lbfgsS[i * mem.lmsize + slot] = s.slotS[i];
    mem.lbfgsY[i * mem.lmsize + slot] = s.slotY[i];
  }
  mem.lbfgsTheta = s.theta;
  mem.lbfgsUpdateCount = s.updates;
  mem.lbfgsPairCount = s.pairs;
  mem.lbfgsOldest = s.oldest;
  mem.lbfgsNewest = s.newest;
}

// Drops the oldest pair from the chronological matrices.
void shiftTowardsOrigin(LbfgsWork &w, int32_t p) {
  for (int32_t k = 0; k + 1 < p; ++k) w.D[k] = w.D[k + 1];
  for (int32_t i = 0; i + 1 < p; ++i) {
    for (int32_t j = i; j + 1 < p; ++j) at(w.SS, i, j) = at(w.SS, i + 1, j + 1);
    for (int32_t j = 0; j < i; ++j) at(w.L, i, j) = at(w.L, i + 1, j + 1);
  }
}

double scaledTheta(const ZV_context *zc, const LbfgsPair &pr, double previous, int32_t iter, int32_t lmsize) {
  const int rule = zc->options.bfgs_scaling;
  if (pr.sTy <= 0.0) return 1.0;
  double a = pr.sTy / pr.sTs, b = pr.yTy / pr.sTy;
  if (iter <= lmsize) return std::min(1.0, rule == kScalingInvhess ? b : a);
  if (std::fabs(pr.sTs) < kTiny) a = 1.0;
  if (std::fabs(pr.sTy) < kTiny) b = 1.0;
  if (rule == kScalingHess) return a;
  if (rule == kScalingInvhess) return b;
  const double lo = std::min(a, b);
  if (iter % kRescaleInterval == 0) return lo;
  return std::min(b, std::max(lo, previous));
}

// The new row and column of SS and L and the new D entry, from the stored
// columns (linear variables hold zeros there).
void addProducts(ZV_context *zc, LbfgsMemory &mem, int32_t n, const LbfgsPair &pr) {
  LbfgsWork &w = *mem.lbfgsWork;
  const int32_t p = mem.lbfgsPairCount, ls = mem.lmsize, nw = mem.lbfgsNewest - 1;
  const double *s = mem.lbfgsS + nw, *S = mem.lbfgsS, *Y = mem.lbfgsY;
  const double tol = kEps * std::sqrt(pr.yTy) * std::sqrt(pr.sTs);
  for (int32_t k = 0; k < p; ++k) {
    const int32_t slot = lbfgsSlot(mem, k);
    at(w.SS, k, p - 1) = blasDdot(zc, n, s, ls, S + slot, ls);
    if (k < p - 1) {
      at(w.L, p - 1, k) = blasDdot(zc, n, s, ls, Y + slot, ls);
    } else {
      const double sy = pr.sTy <= tol ? blasDdot(zc, n, Y + slot, ls, Y + slot, ls) : blasDdot(zc, n, s, ls, Y + slot, ls);
      w.D[p - 1] = std::max(kEps, sy);
    }
  }
}

// T = theta SS + L D^-1 L^T into the lower triangle of R's leading block.
void fillMiddleBlock(LbfgsMemory &mem) {
  const LbfgsWork &w = *mem.lbfgsWork;
  const int32_t p = mem.lbfgsPairCount, ld = mem.lbfgsLdR;
  double *R = mem.lbfgsR;
  for (int32_t c = 0; c < 2 * p; ++c) std::fill(R + c * ld, R + c * ld + 2 * p, 0.0);
  for (int32_t i = 0; i < p; ++i) {
    for (int32_t j = i; j < p; ++j) {
      double t = mem.lbfgsTheta * w.SS[i * kStride + j];
      for (int32_t l = 0; l < i; ++l) {
        if (std::fabs(w.D[l]) < kTiny) continue;
        t += w.L[i * kStride + l] * w.L[j * kStride + l] / w.D[l];
      }
      R[i * ld + j] = t;
    }
  }
}

// R = [D^1/2  -D^-1/2 L^T; 0  J^T] from the Cholesky factor J in the leading block.
void assembleFactor(LbfgsMemory &mem) {
  const LbfgsWork &w = *mem.lbfgsWork;
  const int32_t p = mem.lbfgsPairCount, ld = mem.lbfgsLdR;
  double *R = mem.lbfgsR;
  auto r = [&](int32_t row, int32_t col) -> double & { return R[col * ld + row]; };
  for (int32_t i = 0; i < p; ++i) {
    for (int32_t j = 0; j <= i; ++j) {
      r(p + j, p + i) = r(i, j);
      r(i, j) = 0.0;
    }
  }
  for (int32_t k = 0; k < p; ++k) r(k, k) = w.D[k] > 0.0 ? std::sqrt(w.D[k]) : kEps;
  for (int32_t i = 0; i < p; ++i) {
    for (int32_t j = 0; j < i; ++j) {
      if (std::fabs(r(j, j)) < kTiny) continue;
      r(j, p + i) = -w.L[i * kStride + j] / r(j, j);
    }
  }
}

}  // namespace

int lbfgsMiddleFactor(ZV_context *zc, LbfgsMemory &mem, int32_t n, const LbfgsPair &pr, int32_t iterationCount) {
  const int32_t ls = mem.lmsize;
  SavedStore saved(zc, mem, n);
  ++mem.lbfgsUpdateCount;
  const bool full = mem.lbfgsUpdateCount > ls;
  if (full) {
    mem.lbfgsPairCount = ls;
    mem.lbfgsNewest = mem.lbfgsNewest % ls + 1;
    mem.lbfgsOldest = mem.lbfgsOldest % ls + 1;
  } else {
    mem.lbfgsPairCount = mem.lbfgsUpdateCount;
    mem.lbfgsNewest = mem.lbfgsUpdateCount;
    mem.lbfgsOldest = 1;
  }
  const int32_t slot = mem.lbfgsNewest - 1;
  const int32_t *linear = zc->pre_linearVar;
  for (int32_t i = 0; i < n; ++i) {
    double &s = mem.lbfgsS[i * ls + slot], &y = mem.lbfgsY[i * ls + slot];
    saved.slotS[i] = s;
    saved.slotY[i] = y;
    const bool lin = linear != nullptr && linear[i] == 1;
    s = lin ? 0.0 : pr.s[i];
    y = lin ? 0.0 : pr.y[i];
  }
  if (full) shiftTowardsOrigin(*mem.lbfgsWork, ls);
  addProducts(zc, mem, n, pr);
  mem.lbfgsTheta = scaledTheta(zc, pr, mem.lbfgsTheta, iterationCount, ls);
  fillMiddleBlock(mem);
  const int p = mem.lbfgsPairCount, ld = mem.lbfgsLdR;
  int info = 0;
  lapackDpotrf(zc, BLAS_LOWER, &p, mem.lbfgsR, &ld, &info);
  if (info != 0) {
    restoreStore(mem, n, slot, saved);
    if (zc->options.debug == 1) {
      logMessage(zc, "Cholesky info = %d\n", info);
      logMessage(zc, "Skipping L-BFGS update: Cholesky=%d\n", info);
    }
    return info;
  }
  assembleFactor(mem);
  return 0;
}
