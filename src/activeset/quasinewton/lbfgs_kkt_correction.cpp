// Preparation and application of the Woodbury correction of the L-BFGS KKT
// solves. The preparation makes 2p solves with the factored matrix (in an
// OpenMP loop when the back end allows it) and LU-factors the small
// capacitance matrix; the correction is two small solves and one product.
#include "activeset/quasinewton/lbfgs_kkt_correction.h"

#include <omp.h>

#include <algorithm>
#include <exception>

#include "activeset/quasinewton/lbfgs.h"
#include "context/alloc.h"
#include "linalg/blas.h"
#include "linalg/dense_linpack.h"
#include "linalg/work_array.h"

namespace {

constexpr int32_t kLinsolverMa27 = 4, kLinsolverMa57 = 5, kLinsolverMa97 = 7;

// Right-hand side of column j: Y_k (j < p) or theta S_k (j >= p) in the
// variable rows.
void pairColumn(const LbfgsMemory &mem, int32_t n, int32_t j, double *out) {
  // Columns follow the order of lbfgsProjectOnPairs: all Y pairs oldest first, then all theta S
  // pairs. With p = 3, j = 4 gives theta times S of chronological position 1. Only the first n
  // entries are written, so the caller must have zeroed the rest up to nK.
  const int32_t p = mem.lbfgsPairCount, ls = mem.lmsize;
  const bool ofY = j < p;
  const int32_t slot = lbfgsSlot(mem, ofY ? j : j - p);
  const double *src = ofY ? mem.lbfgsY : mem.lbfgsS;
  const double scale = ofY ? 1.0 : mem.lbfgsTheta;
  for (int32_t i = 0; i < n; ++i) out[i] = scale * src[i * ls + slot];
}

void solveColumns(ZV_context *zc, LbfgsMemory &mem, int32_t n, const LmKktSystem &sys) {
  LmKktCorrection &kkt = mem.kkt;
  const int32_t nK = kkt.lmKktNK, cols = 2 * mem.lbfgsPairCount;
  const auto column = [&](int32_t j, double *rhs, int thread) {
    // The solve overwrites its right-hand side, so the buffer still holds the previous column's
    // solution, and the rows from n to nK must be zero again.
    std::fill(rhs, rhs + nK, 0.0);
    pairColumn(mem, n, j, rhs);
    sys.solve(rhs, thread);
    std::copy(rhs, rhs + nK, kkt.lmKktU + static_cast<int64_t>(j) * nK);
  };
  if (sys.threads <= 1) {
    for (int32_t j = 0; j < cols; ++j) column(j, kkt.lmKktWork, 0);
    return;
  }
  // Each thread solves in its own strip of nK entries; the finished columns of U do not overlap,
  // so the copies need no lock.
  const WorkArray<double> rhs(zc, static_cast<int64_t>(nK) * sys.threads);
  std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 1) num_threads(sys.threads)
  for (int32_t j = 0; j < cols; ++j) {
    const int thread = omp_get_thread_num();
    // An exception must not leave an OpenMP loop body. The first one is kept, the remaining
    // columns still run, and it is rethrown on the calling thread.
    try {
      column(j, rhs.data() + static_cast<size_t>(thread) * nK, thread);
    } catch (...) {
#pragma omp critical(lmKktFailure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

int32_t lmKktThreadCount(const ZV_context *zc, int32_t backEnd) {
  const bool concurrent = backEnd == kLinsolverMa27 || backEnd == kLinsolverMa57 || backEnd == kLinsolverMa97;
  return concurrent ? std::max(zc->threadsInUse, 1) : 1;
}

void lmKKTupdate(ZV_context *zc, LbfgsMemory &mem, int32_t n, const LmKktSystem &sys) {
  LmKktCorrection &kkt = mem.kkt;
  const int32_t p = mem.lbfgsPairCount, nK = kkt.lmKktNK, nC = kkt.lmKktNC, cols = 2 * p;
  if (p == 0) return;
  const size_t block = static_cast<size_t>(nK) * static_cast<size_t>(nC);
  std::fill(kkt.lmKktWork, kkt.lmKktWork + nK, 0.0);
  // Clears all nC columns, since fewer than nC are filled while the pair store is not yet full.
  std::fill(kkt.lmKktU, kkt.lmKktU + block, 0.0);
  std::fill(kkt.lmKktV, kkt.lmKktV + block, 0.0);
  if (sys.noKktMatrix) {
    for (int32_t j = 0; j < cols; ++j) {
      double *u = kkt.lmKktU + static_cast<int64_t>(j) * nK;
      pairColumn(mem, n, j, u);
      blasDscal(zc, n, u, 1, 1.0 / mem.lbfgsTheta);
    }
  } else {
    solveColumns(zc, mem, n, sys);
  }
  for (int32_t j = 0; j < cols; ++j) pairColumn(mem, n, j, kkt.lmKktV + static_cast<int64_t>(j) * nK);
  // N = V^T U over the variable rows, then M = I - K^-1 N stored by rows.
  const WorkArray<double> prod(zc, static_cast<int64_t>(cols) * cols);
  const double one = 1.0, zero = 0.0;
  // V is zero below row n, so n rows suffice for the product, while nK remains the leading
  // dimension.
  blasDgemm(zc, BLAS_TRANS, BLAS_NO_TRANS, &cols, &cols, &n, &one, kkt.lmKktV, &nK, kkt.lmKktU, &nK, &zero,
            prod.data(), &cols);
  for (int32_t j = 0; j < cols; ++j) {
    double *col = prod.data() + static_cast<size_t>(j) * cols;
    lbfgsMiddleSolve(zc, mem.lbfgsR, mem.lbfgsLdR, col, p);
    for (int32_t i = 0; i < cols; ++i) kkt.lmKktC[i * nC + j] = (i == j ? 1.0 : 0.0) - col[i];
  }
  int info = 0;
  linpackDgefa(zc, kkt.lmKktC, nC, cols, mem.lbfgsWork->pivots, &info);
}

void lmKKTcorrect(ZV_context *zc, LbfgsMemory &mem, int32_t n, double *x) {
  LmKktCorrection &kkt = mem.kkt;
  const int32_t p = mem.lbfgsPairCount, nK = kkt.lmKktNK, cols = 2 * p;
  if (p == 0) return;
  // The stack buffer is large enough because allocQuasiNewtonArrays clamps lmsize to
  // kLbfgsMaxMemory.
  double w[2 * kLbfgsMaxMemory];
  lbfgsProjectOnPairs(zc, mem, n, x, w);
  lbfgsMiddleSolve(zc, mem.lbfgsR, mem.lbfgsLdR, w, p);
  // This sign and the minus one in the final product cancel. Since K - N = K M, solving with K and
  // then with M applies (K - V^T U)^-1.
  for (int32_t k = 0; k < cols; ++k) w[k] = -w[k];
  linpackDgesl(zc, kkt.lmKktC, kkt.lmKktNC, cols, mem.lbfgsWork->pivots, w, 0);
  const double minusOne = -1.0, one = 1.0;
  const int inc = 1;
  // All nK rows are corrected, not just the n variable rows.
  blasDgemv(zc, BLAS_NO_TRANS, &nK, &cols, &minusOne, kkt.lmKktU, &nK, w, &inc, &one, x, &inc);
}
