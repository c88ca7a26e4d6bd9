// Least-squares services on the dense pivoted QR of the transposed Jacobian.
#include "linalg/qr_least_squares.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "context/alloc.h"
#include "linalg/blas.h"
#include "linalg/dense_qr.h"
#include "linalg/vector_kernels.h"
#include "output/message.h"

namespace {

const double kOne = 1.0, kZero = 0.0;
const int kInc1 = 1;

bool debugProblem(const ZV_context *zc) { return zc->options.debug == 1; }

// A temporary vector of the allocators, freed at the end of its scope.
class TempVector {
 public:
  TempVector(ZV_context *zc, int n) { allocDoubles(zc, &p_, uint64_t(std::max(n, 1))); }
  ~TempVector() { freeDoubles(&p_); }
  TempVector(const TempVector &) = delete;
  TempVector &operator=(const TempVector &) = delete;
  double *data() { return p_; }

 private:
  double *p_ = nullptr;
};

// Solves op(R11)*z = z in place for the leading r x r block of R.
void solveR11(ZV_context *zc, BlasSelector trans, int r, const double *A, int lda, double *z) {
  const int ldb = std::max(r, 1);
  blasDtrsm(zc, BLAS_LEFT, BLAS_UPPER, trans, BLAS_NON_UNIT, &r, &kInc1, &kOne, A, &lda, z, &ldb);
}

// z[invPerm[i]] = b[i]: b in the column order of A*P.
void permuteIn(int numCols, const int *invPerm, const double *b, double *z) {
  for (int i = 0; i < numCols; ++i) z[invPerm[i]] = b[i];
}

}  // namespace

int qrFactorJacobian(ZV_context *zc, int numRows, int numCols, double *A, double *Q, int lda,
                     double rankTol, int *jpvt, int *invPerm, double *tau, int *rank, double *work,
                     int lwork) {
  vecIfill(zc, numCols, 0, jpvt, 1);
  int status = 0;
  lapackDgeqp3(zc, &numRows, &numCols, A, &lda, jpvt, tau, work, &lwork, &status);
  if (status < 0 && debugProblem(zc)) {
    logMessage(zc, "*** QR Jacobian factor failed with status %d\n", status);
  }
  const int k = std::max(std::min(numRows, numCols), 0);
  int r = 0;
  while (r < k && !(std::fabs(A[r + int64_t(r) * lda]) <= rankTol)) ++r;
  *rank = r;
  if (debugProblem(zc) && r < k) {
    logMessage(zc,
               "Jacobian matrix is rank deficient: numRows=%d, numCols=%d rank=%d, rankTol=%e\n",
               numRows, numCols, r, rankTol);
  }
  // Q from the reflectors of the first k columns; the others start as unit
  // vectors.
  const int64_t count = int64_t(numRows) * k;
  if (count <= INT_MAX) {
    blasDcopy(zc, int(count), A, 1, Q, 1);
  } else {
    for (int j = 0; j < k; ++j) blasDcopy(zc, numRows, A + int64_t(j) * lda, 1, Q + int64_t(j) * lda, 1);
  }
  int formed = 0;
  lapackDorgqr(zc, &numRows, &numRows, &k, Q, &lda, tau, work, &lwork, &formed);
  // A failed factorisation leaves jpvt without a permutation: skip its entries.
  for (int i = 0; i < numCols; ++i) {
    if (jpvt[i] >= 1 && jpvt[i] <= numCols) invPerm[jpvt[i] - 1] = i;
  }
  return formed;
}

int qrLeastSquaresSolve(ZV_context *zc, int numRows, int numCols, int rank, const double *A,
                        int lda, const int *jpvt, const double *tau, double *work, int lwork,
                        const double *b, double *x) {
  TempVector y(zc, std::max(numRows, numCols));
  blasDcopy(zc, numRows, b, 1, y.data(), 1);
  const int k = std::min(numRows, numCols);
  const int ldc = std::max(numRows, 1);
  int status = 0;
  // The product sets the diagonal of A to 1 while it works and restores it.
  lapackDormqr(zc, BLAS_LEFT, BLAS_TRANS, &numRows, &kInc1, &k, const_cast<double *>(A), &lda,
               tau, y.data(), &ldc, work, &lwork, &status);
  if (status < 0) {
    if (debugProblem(zc)) logMessage(zc, "QR LS solve failed with status %d\n", status);
    return status;
  }
  solveR11(zc, BLAS_NO_TRANS, rank, A, lda, y.data());
  vecDfill(zc, numCols - rank, 0.0, y.data() + rank, 1);
  for (int i = 0; i < numCols; ++i) x[jpvt[i] - 1] = y.data()[i];
  return status;
}

int qrMinNormSolve(ZV_context *zc, int numRows, int numCols, int rank, const double *A,
                   const double *Q, int lda, const int *invPerm, const double *b, double *x) {
  vecDfill(zc, numRows, 0.0, x, 1);
  if (numCols == 0) return 0;
  TempVector z(zc, std::max(numRows, numCols));
  permuteIn(numCols, invPerm, b, z.data());
  solveR11(zc, BLAS_TRANS, rank, A, lda, z.data());
  // x := Q1 * w; the zeroed tail of z contributes nothing.
  blasDgemv(zc, BLAS_NO_TRANS, &numRows, &rank, &kOne, Q, &lda, z.data(), &kInc1, &kZero, x,
            &kInc1);
  return 0;
}

void qrProjectNullSpace(ZV_context *zc, int numRows, int, int rank, const double *Q, int lda,
                        const double *v, double *out) {
  TempVector w(zc, numRows);
  int k = numRows - rank;
  if (k <= 0) {
    vecDfill(zc, numRows, 0.0, out, 1);
    return;
  }
  const double *q2 = Q + int64_t(rank) * lda;
  blasDgemv(zc, BLAS_TRANS, &numRows, &k, &kOne, q2, &lda, v, &kInc1, &kZero, w.data(), &kInc1);
  blasDgemv(zc, BLAS_NO_TRANS, &numRows, &k, &kOne, q2, &lda, w.data(), &kInc1, &kZero, out,
            &kInc1);
}

void qrSolveNormalEquations(ZV_context *zc, int numRows, int numCols, int rank, const double *A,
                            int lda, const int *jpvt, const int *invPerm, const double *b,
                            double *x) {
  TempVector z(zc, std::max(numRows, numCols));
  permuteIn(numCols, invPerm, b, z.data());
  solveR11(zc, BLAS_TRANS, rank, A, lda, z.data());
  solveR11(zc, BLAS_NO_TRANS, rank, A, lda, z.data());
  for (int i = 0; i < numCols; ++i) x[jpvt[i] - 1] = i < rank ? z.data()[i] : 0.0;
}
