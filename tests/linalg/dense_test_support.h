// Helpers of the dense factorisation tests: column-major matrices, products,
// norms, and reference LAPACK as an independent oracle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "support/test_support.h"

// Reference LAPACK (Fortran interface), used only to check our results.
extern "C" {
void dgeqp3_(const int *m, const int *n, double *a, const int *lda, int *jpvt, double *tau,
             double *work, const int *lwork, int *info);
void dgeqrf_(const int *m, const int *n, double *a, const int *lda, double *tau, double *work,
             const int *lwork, int *info);
void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info);
}

namespace densetest {

// Entries lie column after column with the leading dimension equal to rows, so with 3 rows the
// entry (1, 2) is v[1 + 2 * 3] = v[7]. Indices are not range-checked.
struct Matrix {
  int rows = 0, cols = 0;
  std::vector<double> v;
  Matrix() = default;
  // Casting before the product keeps the size from being computed in int.
  Matrix(int r, int c, double fill = 0.0) : rows(r), cols(c), v(size_t(r) * c, fill) {}
  double &operator()(int i, int j) { return v[i + size_t(j) * rows]; }
  double operator()(int i, int j) const { return v[i + size_t(j) * rows]; }
  double *data() { return v.data(); }
  const double *data() const { return v.data(); }
};

inline Matrix randomMatrix(std::mt19937_64 &rng, int r, int c) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix m(r, c);
  for (double &e : m.v) e = u(rng);
  return m;
}

// With transA the roles of a's dimensions swap, and b must then have a.rows rows. The shapes are
// the caller's duty, as nothing compares them.
inline Matrix multiply(const Matrix &a, const Matrix &b, bool transA = false) {
  const int r = transA ? a.cols : a.rows, inner = transA ? a.rows : a.cols;
  Matrix c(r, b.cols);
  for (int j = 0; j < b.cols; ++j) {
    for (int l = 0; l < inner; ++l) {
      for (int i = 0; i < r; ++i) c(i, j) += (transA ? a(l, i) : a(i, l)) * b(l, j);
    }
  }
  return c;
}

inline double frobenius(const Matrix &a) {
  double s = 0.0;
  for (double e : a.v) s += e * e;
  return std::sqrt(s);
}

// Entries are paired by storage position, so both matrices must have the same shape for the norm
// to mean a difference.
inline double distance(const Matrix &a, const Matrix &b) {
  Matrix d = a;
  for (size_t i = 0; i < d.v.size(); ++i) d.v[i] -= b.v[i];
  return frobenius(d);
}

inline Matrix identity(int n) {
  Matrix m(n, n);
  for (int i = 0; i < n; ++i) m(i, i) = 1.0;
  return m;
}

// A symmetric positive definite matrix of order n.
inline Matrix spdMatrix(std::mt19937_64 &rng, int n) {
  Matrix b = randomMatrix(rng, n, n);
  // B^T B has no negative eigenvalues, and adding n to the diagonal raises each of them by n. The
  // result therefore stays well away from singular, even when the random b is nearly so.
  Matrix a = multiply(b, b, true);
  for (int i = 0; i < n; ++i) a(i, i) += n;
  return a;
}

}  // namespace densetest
