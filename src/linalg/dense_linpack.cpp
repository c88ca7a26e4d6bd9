// LINPACK-style Cholesky, triangular solve and LU.
#include "linalg/dense_linpack.h"

#include <cmath>
#include <utility>

#include "linalg/blas.h"
#include "linalg/kernel_timing.h"

namespace {

// The matrix stored by rows: element (i, j) at i*lda + j; a column is a
// vector of stride lda.
struct RowMatrix {
  double *p;
  int lda;
  double &operator()(int i, int j) const { return p[int64_t(i) * lda + j]; }
  double *at(int i, int j) const { return &(*this)(i, j); }
};

}  // namespace

void linpackDpofa(ZV_context *zc, double *a, int lda, int n, int *info) {
  LapackTiming timing(zc);
  const RowMatrix A{a, lda};
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int k = 0; k < j; ++k) {
      const double t = (A(k, j) - blasDdot(zc, k, A.at(0, k), lda, A.at(0, j), lda)) / A(k, k);
      A(k, j) = t;
      s += t * t;
    }
    s = A(j, j) - s;
    if (s <= 0.0) {
      *info = j + 1;
      return;
    }
    A(j, j) = std::sqrt(s);
  }
  *info = 0;
}

void linpackDtrsl(ZV_context *zc, const double *t, int ldt, int n, double *b, int job, int *info) {
  LapackTiming timing(zc);
  auto T = [t, ldt](int i, int j) { return t + i + int64_t(j) * ldt; };
  for (int i = 0; i < n; ++i) {
    if (*T(i, i) == 0.0) {
      *info = i + 1;
      return;
    }
  }
  *info = 0;
  if (n <= 0) return;
  const bool upper = job % 10 != 0;
  const bool transpose = (job % 100) / 10 != 0;
  if (!upper && !transpose) {  // forward, axpy on the column below
    b[0] /= *T(0, 0);
    for (int j = 1; j < n; ++j) {
      blasDaxpy(zc, n - j, T(j, j - 1), 1, b + j, 1, -b[j - 1]);
      b[j] /= *T(j, j);
    }
  } else if (upper && !transpose) {  // backward, axpy on the column above
    b[n - 1] /= *T(n - 1, n - 1);
    for (int j = n - 2; j >= 0; --j) {
      blasDaxpy(zc, j + 1, T(0, j + 1), 1, b, 1, -b[j + 1]);
      b[j] /= *T(j, j);
    }
  } else if (!upper) {  // T^T x = b, backward, dot with the column below
    b[n - 1] /= *T(n - 1, n - 1);
    for (int j = n - 2; j >= 0; --j) {
      b[j] -= blasDdot(zc, n - j - 1, T(j + 1, j), 1, b + j + 1, 1);
      b[j] /= *T(j, j);
    }
  } else {  // T^T x = b, forward, dot with the column above
    b[0] /= *T(0, 0);
    for (int j = 1; j < n; ++j) {
      b[j] -= blasDdot(zc, j, T(0, j), 1, b, 1);
      b[j] /= *T(j, j);
    }
  }
}

void linpackDgefa(ZV_context *zc, double *a, int lda, int n, int *ipvt, int *info) {
  LapackTiming timing(zc);
  const RowMatrix A{a, lda};
  *info = 0;
  for (int k = 0; k < n - 1; ++k) {
    const int l = k + blasIdamax(zc, n - k, A.at(k, k), lda);
    ipvt[k] = l + 1;
    if (A(l, k) == 0.0) {
      *info = k + 1;
      continue;
    }
    if (l != k) std::swap(A(l, k), A(k, k));
    blasDscal(zc, n - k - 1, A.at(k + 1, k), lda, -1.0 / A(k, k));
    for (int j = k + 1; j < n; ++j) {
      const double t = A(l, j);
      if (l != k) {
        A(l, j) = A(k, j);
        A(k, j) = t;
      }
      blasDaxpy(zc, n - k - 1, A.at(k + 1, k), lda, A.at(k + 1, j), lda, t);
    }
  }
  if (n <= 0) return;
  ipvt[n - 1] = n;
  if (A(n - 1, n - 1) == 0.0) *info = n;
}

void linpackDgesl(ZV_context *zc, const double *a, int lda, int n, const int *ipvt, double *b,
                  int job) {
  LapackTiming timing(zc);
  const RowMatrix A{const_cast<double *>(a), lda};
  if (job == 0) {
    // L*y = b with the row swaps and multipliers, then U*x = y.
    for (int k = 0; k < n - 1; ++k) {
      const int l = ipvt[k] - 1;
      const double t = b[l];
      if (l != k) {
        b[l] = b[k];
        b[k] = t;
      }
      blasDaxpy(zc, n - k - 1, A.at(k + 1, k), lda, b + k + 1, 1, t);
    }
    for (int k = n - 1; k >= 0; --k) {
      b[k] /= A(k, k);
      blasDaxpy(zc, k, A.at(0, k), lda, b, 1, -b[k]);
    }
    return;
  }
  // U^T*y = b, then L^T*x = y with the swaps undone in reverse.
  for (int k = 0; k < n; ++k) {
    const double t = blasDdot(zc, k, A.at(0, k), lda, b, 1);
    b[k] = (b[k] - t) / A(k, k);
  }
  for (int k = n - 2; k >= 0; --k) {
    b[k] += blasDdot(zc, n - k - 1, A.at(k + 1, k), lda, b + k + 1, 1);
    const int l = ipvt[k] - 1;
    if (l != k) std::swap(b[l], b[k]);
  }
}
