// Inertia test on the parallel sparse solver: the matrix is put into the
// solver's upper-triangle compressed rows (a 1e-8 diagonal entry first in
// each row that has none), analysed and factorised; the answer is the
// negative-eigenvalue count of the factorisation. A failed analysis or
// factorisation is no error of the solve: the part counts as not convex.
#include "presolve/problem/convexity_pardiso.h"

#include <algorithm>
#include <numeric>

#include "linalg/work_array.h"
#include "linsys/linsys_failure.h"
#include "output/message.h"
#include "platform/mkl/mkl_pardiso.h"

namespace {

constexpr double kMissingDiagonal = 1e-8;
constexpr int64_t kPerturbationExponent = 12;
constexpr int32_t kInnerThreadsForFourthIparm = 8;

// iparm settings of the test (0-based positions).
void testSettings(const ZV_context *zc, int64_t *iparm) {
  std::fill(iparm, iparm + PARDISO_IPARM_SIZE, 0);
  const SolverOptions &o = zc->options;
  const bool manyThreads = o.linsolver_numthreads > 1 || (o.linsolver_numthreads == 0 && zc->threadsInUse > 1);
  iparm[0] = 1;
  iparm[1] = manyThreads ? 2 : 0;
  iparm[9] = kPerturbationExponent;
  iparm[10] = 0;
  iparm[12] = 1;
  iparm[18] = 0;
  iparm[20] = 3;
  iparm[23] = o.linsolver_numthreads > kInnerThreadsForFourthIparm ? 1 : 0;
  iparm[24] = 1;
  iparm[34] = 1;
  iparm[59] = o.linsolver_ooc;
}

// Upper-triangle compressed rows of the entries: each pair once (repeats
// summed), the diagonal first, then ascending columns.
struct UpperRows {
  UpperRows(ZV_context *zc, int32_t n, int64_t nnz)
      : starts(zc, static_cast<int64_t>(n) + 1), cols(zc, nnz + n), values(zc, nnz + n) {}
  WorkArray<int64_t> starts;
  WorkArray<int64_t> cols;
  WorkArray<double> values;
};

void buildUpperRows(ZV_context *zc, int32_t n, int64_t nnz, const double *values, const int32_t *rows,
                    const int32_t *cols, UpperRows &u) {
  WorkArray<double> diagonal(zc, n);
  WorkArray<int32_t> hasDiagonal(zc, n);
  std::fill(diagonal.data(), diagonal.data() + n, 0.0);
  std::fill(hasDiagonal.data(), hasDiagonal.data() + n, 0);
  WorkArray<int64_t> offDiagonal(zc, nnz);
  int64_t numOff = 0;
  for (int64_t k = 0; k < nnz; ++k) {
    if (rows[k] == cols[k]) {
      diagonal[rows[k]] += values[k];
      hasDiagonal[rows[k]] = 1;
    } else {
      offDiagonal[numOff++] = k;
    }
  }
  auto lo = [&](int64_t k) { return std::min(rows[k], cols[k]); };
  auto hi = [&](int64_t k) { return std::max(rows[k], cols[k]); };
  std::stable_sort(offDiagonal.data(), offDiagonal.data() + numOff, [&](int64_t a, int64_t b) {
    return lo(a) != lo(b) ? lo(a) < lo(b) : hi(a) < hi(b);
  });
  int64_t out = 0, t = 0;
  for (int32_t r = 0; r < n; ++r) {
    u.starts[r] = out;
    u.cols[out] = r;
    u.values[out++] = hasDiagonal[r] != 0 ? diagonal[r] : kMissingDiagonal;
    for (; t < numOff && lo(offDiagonal[t]) == r; ++t) {
      const int64_t k = offDiagonal[t];
      if (u.cols[out - 1] == hi(k)) {
        u.values[out - 1] += values[k];
      } else {
        u.cols[out] = hi(k);
        u.values[out++] = values[k];
      }
    }
  }
  u.starts[n] = out;
}

void logFailure(ZV_context *zc) {
  logMessage(zc, "WARNING: Error in automatic convexity detection.\n");
  logMessage(zc, "         The model will be treated as non-convex.\n");
  logMessage(zc, "         If your model is convex, set option 'convex=1'.\n");
}

}  // namespace

int pardisoHasNoNegativeEigenvalue(ZV_context *zc, int32_t n, int64_t nnz, const double *values,
                                   const int32_t *rows, const int32_t *cols) {
  UpperRows u(zc, n, nnz);
  buildUpperRows(zc, n, nnz, values, rows, cols, u);
  void *pt[PARDISO_HANDLE_WORDS] = {};
  int64_t iparm[PARDISO_IPARM_SIZE];
  testSettings(zc, iparm);
  const int64_t maxfct = 1, mnum = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, nrhs = 1, msglvl = 0;
  const int64_t order = n;
  int64_t error = 0;
  double unusedRhs = 0.0, unusedSolution = 0.0;
  auto runPhase = [&](int64_t phase) {
    pardiso_64(pt, &maxfct, &mnum, &mtype, &phase, &order, u.values.data(), u.starts.data(), u.cols.data(),
               nullptr, &nrhs, iparm, &msglvl, &unusedRhs, &unusedSolution, &error);
    return error;
  };
  bool failed = runPhase(PARDISO_PHASE_ANALYSIS) != 0;
  if (!failed) failed = runPhase(PARDISO_PHASE_FACTOR) != 0;
  const int64_t negative = iparm[22];
  pardisoErrorCheck(zc, static_cast<int32_t>(runPhase(PARDISO_PHASE_RELEASE)));
  if (failed) {
    logFailure(zc);
    return 0;
  }
  return negative == 0 ? 1 : 0;
}
